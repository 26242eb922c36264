#pragma once
// A small line printer: text lines in one font on pages, as the platform's text device of the
// printer's canvas writes them. `PainterLinePrinter` draws on a QPrinter; a line that does not
// fit on the page starts the next one.
#include <QFont>
#include <QPainter>
#include <QString>

class QPrinter;

namespace nv::print {

class LinePrinter
{
public:
    virtual ~LinePrinter() = default;
    virtual void setFont(const QString &family, int pointSize, bool fixedPitch) = 0;
    virtual void setBold(bool bold) = 0;
    virtual void writeLine(const QString &line) = 0;
    virtual void newPage() = 0;
    // Ends the job.
    virtual void end() = 0;
};

class PainterLinePrinter : public LinePrinter
{
public:
    // The printer's job starts with the first line.
    explicit PainterLinePrinter(QPrinter *printer);
    ~PainterLinePrinter() override;

    void setFont(const QString &family, int pointSize, bool fixedPitch) override;
    void setBold(bool bold) override;
    void writeLine(const QString &line) override;
    void newPage() override;
    void end() override;

    // False when the printer could not start the job.
    bool ok() const { return m_ok; }

private:
    bool begin();

    QPrinter *m_printer;
    QPainter m_painter;
    QFont m_font;
    bool m_started = false;
    bool m_ok = true;
    double m_y = 0;
};

} // namespace nv::print
