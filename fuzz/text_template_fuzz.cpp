// Text print templates: the file's text, its cells, printer codes and the fitting of values.
#include "fuzz_support.h"
#include "output/print/text_cells.h"
#include "output/text/text_template_file.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(nvfuzz::quietMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace nv::output;
    for (const QString &line : DecodeTemplateText(nvfuzz::bytes(data, size))) {
        bool failed = false;
        DecodePrinterCodes(line, failed);
        // Each line is searched for cells both as a fixed and as a detail line.
        for (const LineKind kind : {LineKind::Fixed, LineKind::Detail})
            for (const TemplateCell &cell : FindCells(line, kind)) {
                FitToCell(cell.text, cell.width, cell.align, false);
                // A large negative number, scaled by the cell and given its decimals (a negative
                // count taken as zero), tests fitting numbers that may not fit the width.
                FitToCell(NumberText(-1234567.891 * cell.scale, std::max(cell.decimals, 0)),
                          cell.width, cell.align, true);
            }
    }
    return 0;
}
