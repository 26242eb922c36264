/*
 * Finds the legacy designer window by component name, giving null when that window does not
 * implement the link, and replaces an editor's first line.
 */
#include "forms/list/report_designer_link.h"

#include "forms/base/form_registry.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace nv::forms {

ReportDesignerLink *FindReportDesigner()
{
    return dynamic_cast<ReportDesignerLink *>(FindForm(QStringLiteral("FRaporTas")));
}

void ReplaceFirstLine(QPlainTextEdit *editor, const QString &line)
{
    QTextCursor c(editor->document()->firstBlock());
    // The selection runs from the first block's start to its end, so insertText replaces that line
    // alone.
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(line);
}

} // namespace nv::forms
