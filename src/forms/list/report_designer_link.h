#pragma once
// What the field chooser reads and writes in the legacy report designer, which lives in a higher
// folder: the designer's window (component name "FRaporTas") implements this interface.
#include <QString>

class QPlainTextEdit;

namespace nv::core {
class TDDSet;
}

namespace nv::forms {

class ReportDesignerLink
{
public:
    // The text of the table box (tableCB).
    virtual QString tableBoxText() const = 0;
    // The designer's dataset (q); null when it has none.
    virtual core::TDDSet *designerDataSet() const = 0;
    // Puts the line in place of the first line of the editor (MM), keeping the others.
    virtual void replaceFirstEditorLine(const QString &line) = 0;

protected:
    ~ReportDesignerLink() = default;
};

// The live designer window, when there is one that implements the link.
ReportDesignerLink *FindReportDesigner();

// The first line of the editor becomes `line`; the other lines stay (an empty editor gets the
// line alone).
void ReplaceFirstLine(QPlainTextEdit *editor, const QString &line);

} // namespace nv::forms
