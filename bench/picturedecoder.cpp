// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/picturedecoder.h"

#include <algorithm>
#include <system_error>

// Decodes pictures on one background thread that fills result slots under m_mutex, while take
// waits for a slot's done flag. start queues the requested pictures first and appends the rest in
// enum order, so no slot is left unfilled unless the decoder is being destroyed.
std::unique_ptr<PictureDecoder> PictureDecoder::start(const QString &folder, bool withSharp,
                                                      std::initializer_list<Picture> first)
{
    std::vector<Picture> order(first);
    for (int i = 0; i < kPictureCount; ++i)
        if (std::find(order.begin(), order.end(), static_cast<Picture>(i)) == order.end())
            order.push_back(static_cast<Picture>(i));
    std::unique_ptr<PictureDecoder> decoder(
        new PictureDecoder(folder, withSharp, std::move(order)));
    try {
        decoder->m_thread = std::thread(&PictureDecoder::run, decoder.get());
    } catch (const std::system_error &) {
        return nullptr;
    }
    return decoder;
}

PictureDecoder::PictureDecoder(const QString &folder, bool withSharp, std::vector<Picture> order)
    : m_folder(folder), m_withSharp(withSharp), m_order(std::move(order))
{
}

PictureDecoder::~PictureDecoder()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // Not joinable when start failed to create the thread and the decoder is dropped.
    if (m_thread.joinable())
        m_thread.join();
}

void PictureDecoder::run()
{
    for (Picture p : m_order) {
        {
            const std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
        }
        // Decoded without the lock, so take can collect a finished picture and the destructor can
        // set m_stop meanwhile.
        DecodedPicture decoded = decodePicture(m_folder, p, m_withSharp);
        const std::lock_guard lock(m_mutex);
        m_results[size_t(p)] = std::move(decoded);
        m_done[size_t(p)] = true;
        m_decoded.notify_all();
    }
}

DecodedPicture PictureDecoder::take(Picture p)
{
    std::unique_lock lock(m_mutex);
    m_decoded.wait(lock, [&] { return m_done[size_t(p)]; });
    // The done flag stays set, so a second take returns a default-made result at once.
    return std::exchange(m_results[size_t(p)], {});
}
