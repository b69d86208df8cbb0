// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/pictures.h"

#include <array>
#include <condition_variable>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Decodes a whole picture set on a thread of its own while the caller goes on
// with its start-up: the caller takes each picture when it needs it, waiting
// only for that one. A start-up has idle cores while Qt reads the system's
// fonts; on one core the work is the same as decoding in place.
class PictureDecoder
{
public:
    // Null where no thread can be started (an address-space limit, say): the
    // caller then decodes in place.
    static std::unique_ptr<PictureDecoder> start(const QString &folder, bool withSharp,
                                                 std::initializer_list<Picture> first);
    // Stops after the picture in hand and waits for the thread.
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder &) = delete;
    PictureDecoder &operator=(const PictureDecoder &) = delete;

    // Waits until `p` is decoded and hands it over; taken once.
    DecodedPicture take(Picture p);

private:
    PictureDecoder(const QString &folder, bool withSharp, std::vector<Picture> order);
    void run();

    const QString m_folder;
    const bool m_withSharp;
    const std::vector<Picture> m_order;
    std::mutex m_mutex;
    std::condition_variable m_decoded;
    std::array<DecodedPicture, kPictureCount> m_results;
    std::array<bool, kPictureCount> m_done{};
    bool m_stop = false;
    std::thread m_thread;
};
