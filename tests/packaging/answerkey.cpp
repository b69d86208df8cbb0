// SPDX-License-Identifier: GPL-3.0-or-later
// The answer key of the teacher's guide, worked out by the program's own
// circuit model and answer check, so that the guide cannot drift from them.
//   answerkey                print the key (Markdown)
//   answerkey --check FILE   exit 1 when FILE's key is not the model's
//   answerkey --write FILE   put the model's key into FILE
// The key stands in FILE between the two marker lines below.
#include "bench/circuitmodel.h"
#include "check/answercheck.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const std::string kBegin = "<!-- answer key: begin (tests/packaging/answerkey writes it) -->";
const std::string kEnd = "<!-- answer key: end -->";

// Hundredths of a volt as the program writes them: "5,00", "10,00".
std::string volts(int hundredths)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d,%02d", hundredths / 100, hundredths % 100);
    return text;
}

// Hundredths of a volt the needle shows for a deflection (20 px a volt).
int hundredthsFor(int deflection)
{
    return deflection * 5;
}

bool accepts(int hundredths, double expected)
{
    answer::Decimal reading;
    reading.digits = std::to_string(hundredths);
    reading.decimals = 2;
    return answer::isCorrect("0,25", reading, "10", expected);
}

// The readings, in hundredths, that the check accepts with the right division
// and range, as "low–high" where they run without a gap. Looked for within
// half a volt of the needle's reading, or over the whole scale and beyond
// should the check accept either end of that.
std::string accepted(int deflection)
{
    static std::map<int, std::string> known;
    if (auto found = known.find(deflection); found != known.end())
        return found->second;
    const double expected = answer::expectedVolts(deflection);
    const int at = hundredthsFor(deflection);
    int from = std::max(0, at - 50), to = at + 50;
    if ((from > 0 && accepts(from, expected)) || accepts(to, expected)) {
        from = 0;
        to = 2000;
    }
    std::vector<int> ok;
    for (int r = from; r <= to; ++r) {
        if (accepts(r, expected))
            ok.push_back(r);
    }
    std::string out;
    std::size_t i = 0;
    while (i < ok.size()) {
        std::size_t j = i;
        while (j + 1 < ok.size() && ok[j + 1] == ok[j] + 1)
            ++j;
        if (!out.empty())
            out += "; ";
        out += volts(ok[i]) + "–" + volts(ok[j]);
        i = j + 1;
    }
    if (out.empty())
        out = "—";
    known.emplace(deflection, out);
    return out;
}

struct Reading {
    int deflection[4] = {0, 0, 0, 0}; // by task 1..3
};

// The bench with the keys of each box set to the given patterns.
Reading readingsFor(const int keys1[4], const int keys2[4], int &r1, int &r2)
{
    Reading out;
    for (int task = 1; task <= 3; ++task) {
        BenchState s;
        s.task = task;
        for (int n = 1; n <= 4; ++n) {
            s.key(1, n) = keys1[n - 1];
            s.key(2, n) = keys2[n - 1];
        }
        circuit::compute(s);
        r1 = s.R1;
        r2 = s.R2;
        out.deflection[task] = s.deflection;
    }
    return out;
}

std::string key()
{
    // Every key setting a box allows (never all four plugs in), by resistance.
    std::map<int, std::vector<std::string>, std::greater<int>> plugs;
    std::map<int, std::vector<int>> setting; // resistance -> one key setting giving it
    for (int bits = 0; bits < 15; ++bits) {
        const int k[4] = {(bits >> 3) & 1, (bits >> 2) & 1, (bits >> 1) & 1, bits & 1};
        std::int32_t ohms = 0;
        if (!circuit::boxResistance(circuit::keyPattern(k[0], k[1], k[2], k[3]), ohms))
            continue;
        std::string in;
        for (int n = 0; n < 4; ++n) {
            if (k[n]) {
                if (!in.empty())
                    in += "+";
                in += std::to_string(n + 1);
            }
        }
        plugs[ohms].push_back(in.empty() ? "ни одного" : in);
        setting.emplace(ohms, std::vector<int>(k, k + 4));
    }

    std::ostringstream out;
    out << kBegin << "\n\n";
    out << "Сопротивление магазина и ключи, в которые для этого вставлены штепсели (ключи "
           "1–4 слева направо; «1+3» — штепсели в ключах 1 и 3):\n\n";
    out << "| Сопротивление, Ом | Штепсели в ключах |\n|---|---|\n";
    for (auto &[ohms, ways] : plugs) {
        std::sort(ways.begin(), ways.end());
        out << "| " << ohms << " | ";
        for (std::size_t i = 0; i < ways.size(); ++i)
            out << (i ? " либо " : "") << ways[i];
        out << " |\n";
    }
    out << "\nПоказания вольтметра для каждой пары сопротивлений (задание 1 — U1, задание 2 — "
           "U2, задание 3 — U) и показания, которые проверка засчитывает при цене деления "
           "«0,25» и пределе «10»:\n\n";
    out << "| R1, Ом | R2, Ом | U1, В | засчитывается | U2, В | засчитывается | U, В | "
           "засчитывается |\n";
    out << "|---|---|---|---|---|---|---|---|\n";
    for (auto i = setting.rbegin(); i != setting.rend(); ++i) {
        for (auto j = setting.rbegin(); j != setting.rend(); ++j) {
            int r1 = 0, r2 = 0;
            const Reading r = readingsFor(i->second.data(), j->second.data(), r1, r2);
            out << "| " << r1 << " | " << r2;
            for (int task = 1; task <= 3; ++task)
                out << " | " << volts(hundredthsFor(r.deflection[task])) << " | "
                    << accepted(r.deflection[task]);
            out << " |\n";
        }
    }
    out << "\n" << kEnd << "\n";
    return out.str();
}

bool readFile(const char *path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string made = key();
    if (argc == 1) {
        std::fputs(made.c_str(), stdout);
        return 0;
    }
    const std::string mode = argv[1];
    if (argc != 3 || (mode != "--check" && mode != "--write")) {
        std::fprintf(stderr, "usage: %s [--check FILE | --write FILE]\n", argv[0]);
        return 2;
    }
    std::string text;
    if (!readFile(argv[2], text)) {
        std::fprintf(stderr, "answerkey: cannot read %s\n", argv[2]);
        return 2;
    }
    const std::size_t begin = text.find(kBegin);
    const std::size_t end = text.find(kEnd + "\n", begin == std::string::npos ? 0 : begin);
    if (begin == std::string::npos || end == std::string::npos) {
        std::fprintf(stderr, "answerkey: %s has no key between \"%s\" and \"%s\"\n", argv[2],
                     kBegin.c_str(), kEnd.c_str());
        return 1;
    }
    const std::string found = text.substr(begin, end + kEnd.size() + 1 - begin);
    if (mode == "--check") {
        if (found == made) {
            std::printf("answerkey: the key in %s is the model's\n", argv[2]);
            return 0;
        }
        // The first line that differs, to see what changed.
        std::istringstream a(found), b(made);
        std::string la, lb;
        int line = 0;
        while (true) {
            const bool ga = bool(std::getline(a, la)), gb = bool(std::getline(b, lb));
            ++line;
            if (!ga && !gb)
                break;
            if (!ga || !gb || la != lb) {
                std::fprintf(stderr,
                             "answerkey: %s disagrees with the model at line %d of the key:\n"
                             "  guide: %s\n  model: %s\n",
                             argv[2], line, ga ? la.c_str() : "(end)", gb ? lb.c_str() : "(end)");
                break;
            }
        }
        std::fprintf(stderr, "answerkey: rewrite it with: answerkey --write %s\n", argv[2]);
        return 1;
    }
    text.replace(begin, found.size(), made);
    std::ofstream outFile(argv[2], std::ios::binary | std::ios::trunc);
    outFile << text;
    if (!outFile) {
        std::fprintf(stderr, "answerkey: cannot write %s\n", argv[2]);
        return 2;
    }
    return 0;
}
