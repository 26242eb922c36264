// The dataset's state signal and the data source's over a table of transitions, on both back
// ends.
#include "grid_fixture.h"

using namespace nv::db;
using nv::grid::DataSource;
using S = DataSetState;

namespace
{

class StateSignalTest : public gridtest::GridDbTest
{
};

TEST_P(StateSignalTest, StateChangesAreToldOnceEach)
{
    openUlke();
    QList<S> told, seen;
    // Both signals are recorded separately, and each step must produce the same list on both.
    QObject::connect(&kisi, &DataSet::stateChanged, [&](S s) { told << s; });
    DataSource source(&kisi);
    QObject::connect(&source, &DataSource::stateChanged, [&](S s) { seen << s; });
    auto ad = [&] { return kisi.fieldByName("AD"); };

    struct Step {
        const char *what;
        std::function<void()> run;
        QList<S> expected;
    };
    // Each step has a name, an action, and the states it must tell; an empty list means no signal
    // at all.
    const Step steps[] = {
        {"open", [&] { openKisi(); }, {S::Browse}},
        {"edit", [&] { kisi.edit(); }, {S::Edit}},
        {"edit again", [&] { kisi.edit(); }, {}},
        {"post a change", [&] { ad()->setValue("ali2"), kisi.post(); }, {S::Browse}},
        {"insert", [&] { kisi.insert(); }, {S::Insert}},
        {"cancel", [&] { kisi.cancel(); }, {S::Browse}},
        {"append, then move",
         [&] { kisi.append(), ad()->setValue("yeni"), kisi.first(); },
         {S::Insert, S::Browse}},
        {"edit unchanged, then move", [&] { kisi.edit(), kisi.next(); }, {S::Edit, S::Browse}},
        {"a refused post stays in edit",
         [&] {
             kisi.edit();
             kisi.fieldByName("ADET")->setValue(1);
             // A throwing onBeforePost refuses the post. The hook is cleared again so later posts
             // go through.
             kisi.onBeforePost = [](DataSet &) { throw nv::Error("no"); };
             EXPECT_THROW(kisi.post(), nv::Error);
             kisi.onBeforePost = nullptr;
         },
         {S::Edit}},
        {"cancel the refused edit", [&] { kisi.cancel(); }, {S::Browse}},
        {"refresh passes through closed unseen", [&] { kisi.refresh(); }, {}},
        {"a change while controls are disabled is told once they return",
         [&] {
             // The state moves from Browse to Edit to Browse and back to Edit while controls are
             // disabled, so only the net change, Edit, is told on enabling.
             kisi.disableControls();
             kisi.edit();
             kisi.cancel();
             kisi.edit();
             kisi.enableControls();
         },
         {S::Edit}},
        {"no change while disabled, nothing told",
         [&] {
             // Cancel and then edit end in Edit, where the dataset started, so enabling tells
             // nothing.
             kisi.disableControls();
             kisi.cancel();
             kisi.edit();
             kisi.enableControls();
         },
         {}},
        {"close", [&] { kisi.close(); }, {S::Inactive}},
    };
    // Both lists are cleared before each step, so every step is compared against its own signals
    // only.
    for (const Step &step : steps) {
        told.clear();
        seen.clear();
        step.run();
        EXPECT_EQ(told, step.expected) << step.what;
        EXPECT_EQ(seen, step.expected) << step.what;
    }

    // The source sees inactive while it is disabled, and the state again when enabled.
    openKisi();
    seen.clear();
    // A disabled source reports Inactive whatever the dataset's state. Enabling it reports the
    // dataset's Browse again.
    source.setEnabled(false);
    EXPECT_EQ(source.state(), S::Inactive);
    source.setEnabled(true);
    EXPECT_EQ(seen, QList<S>({S::Inactive, S::Browse}));
}

INSTANTIATE_TEST_SUITE_P(Backends, StateSignalTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
