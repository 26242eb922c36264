// Clipboard text pasted into a list: its rows of cells. Without a quote every tab and line break
// is a separator, so no cell is cut and every character is kept.
#include "fuzz_support.h"
#include "forms/list/paste_rows.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(nvfuzz::quietMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = nvfuzz::text(data, size);
    const QList<QStringList> rows = nv::forms::PastedRows(text);
    if (text.contains(u'"'))
        return 0;
    qsizetype tabs = 0, characters = 0;
    for (const QStringList &row : rows) {
        tabs += row.size() - 1;
        for (const QString &cell : row)
            characters += cell.size();
    }
    if (tabs != text.count(u'\t') ||
        characters != text.size() - tabs - text.count(u'\n') - text.count(u'\r'))
        __builtin_trap();
    return 0;
}
