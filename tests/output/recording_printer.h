#pragma once
// A line printer that records what it is told: each written line with its weight and font
// size, and the page ends.
#include "platform/print/line_printer.h"

#include <QString>
#include <vector>

namespace outtest
{

struct PrintedLine {
    QString text;
    bool bold = false;
    int size = 0;
    int page = 0;
};

class RecordingPrinter : public nv::print::LinePrinter
{
public:
    void setFont(const QString &family, int pointSize, bool fixedPitch) override
    {
        this->family = family;
        size = pointSize;
        fixed = fixedPitch;
    }
    void setBold(bool b) override { bold = b; }
    void writeLine(const QString &line) override { lines.push_back({line, bold, size, page}); }
    void newPage() override
    {
        ++page;
        pageEndsAfter.push_back(int(lines.size()));
    }
    void end() override { ended = true; }

    // The index of the first recorded line with this text, -1 when none.
    int find(const QString &text, int from = 0) const
    {
        for (int i = from; i < int(lines.size()); ++i)
            if (lines[i].text == text)
                return i;
        return -1;
    }

    std::vector<PrintedLine> lines;
    std::vector<int> pageEndsAfter;
    QString family;
    int size = 0;
    bool fixed = false;
    bool bold = false;
    int page = 0;
    bool ended = false;
};

} // namespace outtest
