// The dictionary as an XML file of the data-access layer's dataset format: saved from the
// list, and imported row by row into the dictionary in one transaction.
#include "shell/lang_dict_keys.h"
#include "shell/lang_dict_window.h"

#include "core/data/utilities.h"
#include "forms/prompts/loading_form.h"
#include "lang/dictionary.h"
#include "platform/db/dataset.h"
#include "platform/db/xml_rowset.h"

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>

namespace nv::shell
{

namespace
{
const QString kFilter = QStringLiteral("XML Data (*.xml)|*.xml");
}

void TFLangDict::XMLOlarakSakla1Click()
{
    const QString path = core::KayitDosyasiSec(kFilter, QStringLiteral("XML Dosyası Oluştur"));
    if (path.isEmpty())
        return;
    db::saveDataSetXml(*tDBG, path);
}

void TFLangDict::XMLdenGuncelle1Click()
{
    const QString path = core::AcilacakDosyaSec(kFilter, QStringLiteral("XML Dosyası Aç"));
    if (path.isEmpty())
        return;
    const db::XmlRowset file = db::readXmlRowsetFile(path);

    // The file's columns the list has, under the list's names; never ID.
    struct Target {
        int column;
        QString name;
    };
    std::vector<Target> targets;
    for (const db::FieldDef &def : tDBG->fieldDefs()) {
        const int i = file.columnOf(def.name);
        if (i >= 0 && def.name.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
            targets.push_back({i, def.name});
    }
    const int appColumn = file.columnOf(QStringLiteral("APPNAME"));
    const int typeColumn = file.columnOf(QStringLiteral("TYPE"));
    const int trColumn = file.columnOf(QStringLiteral("TR"));

    QApplication::setOverrideCursor(Qt::WaitCursor);
    forms::TFLoadingForm::ShowWait(QStringLiteral("Dil dosyası aktarımı başlıyor"), false);
    const QString oldFilter = tDBG->filterText();
    const bool wasFiltered = tDBG->filtered();
    tDBG->disableControls();
    const auto finish = qScopeGuard([this, oldFilter, wasFiltered] {
        try {
            tDBG->setFilterText(oldFilter);
            tDBG->setFiltered(wasFiltered);
            if (tDBG->isActive())
                tDBG->close();
            tDBG->open();
        } catch (...) {
            // The list stays closed; the error of the import itself is the one to show.
        }
        tDBG->enableControls();
        QApplication::restoreOverrideCursor();
        forms::TFLoadingForm::CloseWait();
    });

    db::Connection &c = *tDBG->connection();
    db::TransactionScope transaction(c);
    const int total = int(file.rows.size());
    int n = 0;
    for (const std::vector<QVariant> &row : file.rows) {
        ++n;
        if (auto *loading = forms::TFLoadingForm::current())
            loading->lblMessage->setText(
                lang::TrFormat(QStringLiteral("Dil dosyası aktarılıyor...(%d / %d)"), {total, n}));
        const auto at = [&row](int column) {
            return column < 0 ? QVariant() : row[size_t(column)];
        };
        // Matched by text and application; a row of the same type is taken first.
        db::Params key = langkey::matchParams(at(appColumn), at(typeColumn), at(trColumn), true);
        db::Params values;
        QStringList names;
        for (const Target &t : targets) {
            const QVariant v = row[size_t(t.column)];
            if (langkey::isEmptyValue(v))
                continue;
            names.append(t.name);
            values.insert(t.name, v);
        }
        if (names.isEmpty())
            continue;
        QSqlQuery found = c.runQuery(langkey::matchingRows(true), key, true);
        if (found.next()) {
            QStringList sets;
            for (const QString &name : names)
                sets.append(name + QStringLiteral(" = :") + name);
            values.insert(QStringLiteral("KID"), found.value(QStringLiteral("ID")));
            found.finish();
            c.execute(QStringLiteral("UPDATE LANGDICT SET %1 WHERE ID = :KID")
                          .arg(sets.join(QStringLiteral(", "))),
                      values);
        } else {
            found.finish();
            // A new row takes the file's values as they are, empty texts too.
            for (const Target &t : targets)
                if (!names.contains(t.name) && !row[size_t(t.column)].isNull()) {
                    names.append(t.name);
                    values.insert(t.name, row[size_t(t.column)]);
                }
            c.execute(QStringLiteral("INSERT INTO LANGDICT (%1) VALUES (:%2)")
                          .arg(names.join(u','), names.join(QStringLiteral(",:"))),
                      values);
        }
    }
    transaction.commit();
}

} // namespace nv::shell
