// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/extendedband.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace answer
{

namespace
{

// A natural number of any size, as little-endian 32-bit limbs with no zero
// limb on top; only what correct rounding of a quotient needs.
class Natural
{
public:
    Natural() = default;
    explicit Natural(std::uint64_t v)
    {
        while (v != 0) {
            m_limbs.push_back(static_cast<std::uint32_t>(v));
            v >>= 32;
        }
    }

    static Natural fromDigits(const std::string &digits)
    {
        Natural n;
        for (char c : digits)
            n.multiplyAdd(10, static_cast<std::uint32_t>(c - '0'));
        return n;
    }

    static Natural powerOfTen(std::size_t n)
    {
        Natural p(1);
        for (std::size_t i = 0; i < n; ++i)
            p.multiplyAdd(10, 0);
        return p;
    }

    bool isZero() const { return m_limbs.empty(); }

    std::size_t bitLength() const
    {
        if (m_limbs.empty())
            return 0;
        std::size_t bits = 32 * (m_limbs.size() - 1);
        for (std::uint32_t top = m_limbs.back(); top != 0; top >>= 1)
            ++bits;
        return bits;
    }

    bool bit(std::size_t i) const
    {
        const std::size_t limb = i / 32;
        return limb < m_limbs.size() && ((m_limbs[limb] >> (i % 32)) & 1u) != 0;
    }

    std::uint64_t low64() const
    {
        std::uint64_t v = 0;
        for (std::size_t i = std::min<std::size_t>(m_limbs.size(), 2); i-- > 0;)
            v = (v << 32) | m_limbs[i];
        return v;
    }

    Natural shiftedLeft(std::size_t n) const
    {
        if (isZero())
            return {};
        Natural r;
        r.m_limbs.assign(n / 32, 0);
        const unsigned s = n % 32;
        std::uint32_t carry = 0;
        for (std::uint32_t limb : m_limbs) {
            r.m_limbs.push_back((limb << s) | carry);
            carry = s == 0 ? 0 : limb >> (32 - s);
        }
        if (carry != 0)
            r.m_limbs.push_back(carry);
        return r;
    }

    Natural shiftedRight(std::size_t n) const
    {
        const std::size_t skip = n / 32;
        if (skip >= m_limbs.size())
            return {};
        Natural r;
        const unsigned s = n % 32;
        for (std::size_t i = skip; i < m_limbs.size(); ++i) {
            const std::uint32_t above = i + 1 < m_limbs.size() ? m_limbs[i + 1] : 0;
            r.m_limbs.push_back(s == 0 ? m_limbs[i] : (m_limbs[i] >> s) | (above << (32 - s)));
        }
        r.trim();
        return r;
    }

    friend int compare(const Natural &a, const Natural &b)
    {
        if (a.m_limbs.size() != b.m_limbs.size())
            return a.m_limbs.size() < b.m_limbs.size() ? -1 : 1;
        for (std::size_t i = a.m_limbs.size(); i-- > 0;) {
            if (a.m_limbs[i] != b.m_limbs[i])
                return a.m_limbs[i] < b.m_limbs[i] ? -1 : 1;
        }
        return 0;
    }

    friend Natural operator+(const Natural &a, const Natural &b)
    {
        Natural r;
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < std::max(a.m_limbs.size(), b.m_limbs.size()); ++i) {
            carry += std::uint64_t(a.limb(i)) + b.limb(i);
            r.m_limbs.push_back(static_cast<std::uint32_t>(carry));
            carry >>= 32;
        }
        if (carry != 0)
            r.m_limbs.push_back(static_cast<std::uint32_t>(carry));
        return r;
    }

    // a - b for a >= b.
    friend Natural operator-(const Natural &a, const Natural &b)
    {
        Natural r;
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < a.m_limbs.size(); ++i) {
            std::int64_t d = std::int64_t(a.m_limbs[i]) - b.limb(i) - borrow;
            borrow = d < 0 ? 1 : 0;
            r.m_limbs.push_back(static_cast<std::uint32_t>(d + (borrow << 32)));
        }
        r.trim();
        return r;
    }

    // This times 2 plus a bit.
    Natural doubledPlus(bool b) const
    {
        Natural r = shiftedLeft(1);
        if (b) {
            if (r.m_limbs.empty())
                r.m_limbs.push_back(1);
            else
                r.m_limbs[0] |= 1u;
        }
        return r;
    }

private:
    std::uint32_t limb(std::size_t i) const { return i < m_limbs.size() ? m_limbs[i] : 0; }

    void multiplyAdd(std::uint32_t factor, std::uint32_t addend)
    {
        std::uint64_t carry = addend;
        for (std::uint32_t &limb : m_limbs) {
            carry += std::uint64_t(limb) * factor;
            limb = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0)
            m_limbs.push_back(static_cast<std::uint32_t>(carry));
    }

    void trim()
    {
        while (!m_limbs.empty() && m_limbs.back() == 0)
            m_limbs.pop_back();
    }

    std::vector<std::uint32_t> m_limbs;
};

// significand * 2^exponent, the significand of exactly `bits` bits.
struct Binary {
    std::uint64_t significand = 0;
    long exponent = 0;
};

// num / den * 2^exp2 (both positive) rounded to `bits` (at most 64) bits,
// halves to even, with no limit on the exponent.
Binary roundQuotient(const Natural &num, const Natural &den, long exp2, int bits)
{
    // Scale so that the quotient has bits + 3 or bits + 4 bits: the bits kept,
    // a round bit and more; the remainder tells whether anything lies below.
    const long shift = long(bits) + 3 - long(num.bitLength()) + long(den.bitLength());
    const Natural n = shift >= 0 ? num.shiftedLeft(std::size_t(shift)) : num;
    const Natural d = shift >= 0 ? den : den.shiftedLeft(std::size_t(-shift));
    const std::size_t quotientBits = std::size_t(bits) + 4;
    // Whatever lies above the quotient's bits is less than d, so the long
    // division needs only those bits.
    Natural rem = n.shiftedRight(quotientBits);
    std::uint64_t q = 0; // bits + 4 <= 68 bits: kept as q and its top below
    std::uint64_t qTop = 0;
    for (std::size_t i = quotientBits; i-- > 0;) {
        rem = rem.doubledPlus(n.bit(i));
        qTop = (qTop << 1) | (q >> 63);
        q <<= 1;
        if (compare(rem, d) >= 0) {
            rem = rem - d;
            q |= 1;
        }
    }
    const bool sticky = !rem.isZero();
    // The quotient has bits + 3 or bits + 4 bits; drop all but `bits`.
    const int length =
        qTop != 0 ? 64 + int(Natural(qTop).bitLength()) : int(Natural(q).bitLength());
    const int extra = length - bits;
    const std::uint64_t dropped = q & ((std::uint64_t(1) << extra) - 1);
    std::uint64_t kept = (q >> extra) | (extra == 0 ? 0 : qTop << (64 - extra));
    const std::uint64_t half = std::uint64_t(1) << (extra - 1);
    Binary r{kept, exp2 - shift + extra};
    if (dropped > half || (dropped == half && (sticky || (kept & 1) != 0))) {
        const std::uint64_t top = bits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
        if (kept == top) {
            r.significand = std::uint64_t(1) << (bits - 1);
            ++r.exponent;
        } else {
            r.significand = kept + 1;
        }
    }
    return r;
}

constexpr int kExtendedBits = 64;
constexpr long kExtendedMaxExponent = 16384; // every finite value is below 2^16384
constexpr int kDoubleBits = 53;

// A signed exact value rounded to the extended type, then to double.
double toDoubleThroughExtended(bool negative, const Natural &magnitude, long exp2)
{
    if (magnitude.isZero())
        return 0.0;
    const Binary ext = roundQuotient(magnitude, Natural(1), exp2, kExtendedBits);
    const Binary dbl =
        roundQuotient(Natural(ext.significand), Natural(1), ext.exponent, kDoubleBits);
    const double v = dbl.exponent + kDoubleBits > 1024
                         ? HUGE_VAL
                         : std::ldexp(static_cast<double>(dbl.significand), int(dbl.exponent));
    return negative ? -v : v;
}

} // namespace

std::optional<Band> extendedBand(const Decimal &reading)
{
    const Binary tenth = roundQuotient(Natural(1), Natural(10), 0, kExtendedBits);
    const Natural digits = Natural::fromDigits(reading.digits);
    Binary value; // zero unless there are digits
    if (!digits.isZero()) {
        value = roundQuotient(digits, Natural::powerOfTen(reading.decimals), 0, kExtendedBits);
        if (value.exponent + kExtendedBits > kExtendedMaxExponent)
            return std::nullopt;
    }
    // Both on the finer of the two exponents, the sum and the difference are exact.
    const long base =
        value.significand == 0 ? tenth.exponent : std::min(value.exponent, tenth.exponent);
    const Natural v = Natural(value.significand).shiftedLeft(std::size_t(value.exponent - base));
    const Natural t = Natural(tenth.significand).shiftedLeft(std::size_t(tenth.exponent - base));
    Band band;
    band.high = toDoubleThroughExtended(false, v + t, base);
    band.low = compare(v, t) >= 0 ? toDoubleThroughExtended(false, v - t, base)
                                  : toDoubleThroughExtended(true, t - v, base);
    return band;
}

} // namespace answer
