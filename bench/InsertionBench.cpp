// Time from handing a text to an inserter until it is in a focused text field
// of another application, for both ways of inserting, and how soon a paste
// follows one the field has just read. Needs the headless desktop:
// .ci/desktop.sh build/release/bench/qel-bench --benchmark_filter='Insert|Paste'
#include "App/Insertion/KeystrokeInserter.h"
#include "App/Insertion/PasteInserter.h"
#include "Platform/Clipboard/ClipboardLoan.h"
#include "Platform/Desktop/WindowProcess.h"
#include "Platform/Input/SyntheticKeyboard.h"
#include "Platform/Text/Graphemes.h"
#include "Support/TextField.h"
#include "Support/Waiting.h"

#include <QEventLoop>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace QelBench {
namespace {

// Dictation with a few characters a US keyboard lacks, which are typed on
// lent key codes.
std::string dictatedText(std::size_t characters)
{
    const std::string sentence = "The quick brown fox jumps over the lazy dog at the café, naïvely. ";
    std::string text;
    while (Platform::graphemeCount(text) < characters)
        text += sentence;
    return std::string(Platform::graphemePrefix(text, characters));
}

// Chinese and Japanese characters, none on the keyboard and nearly all different,
// so that every one is typed on a lent key code and the codes are lent again.
std::string cjkText(std::size_t characters)
{
    const std::string all =
        "東京都の日本語入力で漢字仮名交じり文を速く正確に書く練習春夏秋冬朝昼晩雨雪風雲空海山川森林花鳥月星光影"
        "音声北京上海広州深圳香港台北首爾釜山大阪名古屋横浜神戸札幌";
    return std::string(Platform::graphemePrefix(all, characters));
}

// The clipboard's owner for pastes; false, with the reason, without a display.
bool hasDesktop(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "qel-bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QGuiApplication(argc, argv); // lives until the end
    if (Platform::SyntheticKeyboard::isAvailable())
        return true;
    state.SkipWithError("needs an X display with XTEST, such as the headless desktop of .ci/desktop.sh");
    return false;
}

// Runs `work` on a worker while this thread runs its event loop, as the
// application hands a text over: its main thread answers the clipboard's
// readers and the pings at once, where a loop that naps between rounds of
// events would add its naps to each of those exchanges.
void insertFromAWorker(const std::function<void()>& work)
{
    QEventLoop loop;
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
}

// Until the paste before into `field` is over, its text no longer held for
// it, outside the time taken: the next paste starts afresh.
void settle(TestSupport::ForeignTextField& field)
{
    const Platform::PasteTarget target{field.window(), Platform::windowProcess(field.window())};
    TestSupport::waitUntil([&] { return !Platform::ClipboardLoan::notOverFor(target); }, std::chrono::seconds(30));
}

void insertIntoAnotherApplication(benchmark::State& state, QEL::TextInserting& inserter,
                                  std::string (*textOf)(std::size_t) = dictatedText)
{
    if (!hasDesktop(state))
        return;
    const std::string text = textOf(static_cast<std::size_t>(state.range(0)));
    TestSupport::ForeignTextField field;
    for (auto _ : state) {
        field.clear();
        settle(field);
        const auto start = std::chrono::steady_clock::now();
        insertFromAWorker([&] { inserter.insert(text); });
        if (!field.waitForText(text)) {
            state.SkipWithError("the text did not arrive");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_InsertByPaste(benchmark::State& state)
{
    QEL::PasteInserter inserter;
    insertIntoAnotherApplication(state, inserter);
}

// A second utterance handed over the moment the field shows the first: how
// long after that read the second is in the field, which includes what is
// left of the first one's hold.
void BM_PasteRightAfterARead(benchmark::State& state)
{
    if (!hasDesktop(state))
        return;
    QEL::PasteInserter inserter;
    TestSupport::ForeignTextField field;
    for (auto _ : state) {
        field.clear();
        settle(field);
        insertFromAWorker([&] { inserter.insert("Dana called at noon."); });
        if (!field.waitForText("Dana called at noon.")) {
            state.SkipWithError("the first text did not arrive");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        insertFromAWorker([&] { inserter.insert(" See you at five."); });
        if (!field.waitForText("Dana called at noon. See you at five.")) {
            state.SkipWithError("the second text did not arrive");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_InsertByKeystrokes(benchmark::State& state)
{
    QEL::KeystrokeInserter inserter; // with the application's 5 ms after each character
    insertIntoAnotherApplication(state, inserter);
}

void BM_TypeCJKByKeystrokes(benchmark::State& state)
{
    QEL::KeystrokeInserter inserter;
    insertIntoAnotherApplication(state, inserter, cjkText);
}

BENCHMARK(BM_InsertByPaste)->Arg(20)->Arg(500)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteRightAfterARead)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertByKeystrokes)->Arg(20)->Arg(500)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeCJKByKeystrokes)->Arg(40)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace QelBench
