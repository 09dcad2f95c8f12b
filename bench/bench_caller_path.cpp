// Latency of the whole caller-ID road: caller-ID bursts are written at
// real-time pace into the pipe source of a sound server of our own; the real
// plug-in program captures them and relays the digits to the main program's
// caller-ID control. The "median_ms" counter is the median time from the end
// of a burst (its end mark's last sample written into the pipe) to the
// caller's number arriving at the control; "min_ms", "p90_ms" and "max_ms"
// complete the picture, "wrong" counts bursts that gave no number or another.
//
// A pipe source has a fixed latency of one pipe buffer (4096 bytes, 186 ms at
// 11025 Hz). Qt's sound input hands sound over once per latency of its input,
// so from a pipe in lumps of 186 ms whatever buffer it asks for; the plug-in
// reads straight from the sound server, which passes sound on as it comes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/AudioSource.h"
#include "plugin-tonavi/DtmfSynth.h"
#include "shell/TonaviBoxX.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kBursts = 25;
const QString kNumber = QStringLiteral("A1133334444C");

// A sound server with one mono pipe input at 11025 Hz, in a folder of its own,
// set up as the test script sets up its own.
class SoundServer {
 public:
  bool start(QString* why) {
    if (!m_dir.isValid()) return fail(why, QStringLiteral("no temporary folder"));
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    const QString home = m_dir.filePath(QStringLiteral("home"));
    QDir().mkpath(runtime);
    QDir().mkpath(home);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_fifo = m_dir.filePath(QStringLiteral("source.fifo"));
    const QString socket = runtime + QStringLiteral("/native");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), home);
    m_daemon.setProcessEnvironment(env);
    m_daemon.setStandardOutputFile(m_dir.filePath(QStringLiteral("pulse.log")));
    m_daemon.setStandardErrorFile(m_dir.filePath(QStringLiteral("pulse.log")));
    // The server ends with this program, also when it is cut short.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Anonymous access is safe: the socket's folder is open to this user only.
    m_daemon.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("--daemonize=no"), QStringLiteral("--system=false"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-target=stderr"),
                    QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket,
                    QStringLiteral("--load=module-pipe-source file=") + m_fifo +
                        QStringLiteral(" source_name=frumento_linha format=s16le rate=11025 channels=1")});
    if (!m_daemon.waitForStarted(5000)) return fail(why, QStringLiteral("pulseaudio: ") + m_daemon.errorString());
    // The plug-in and pactl find the server through the environment.
    qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
    for (int i = 0; i < 100; ++i) {
      QProcess pactl;
      pactl.start(QStringLiteral("pactl"),
                  {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")});
      if (pactl.waitForFinished(5000) && pactl.exitCode() == 0 && pactl.readAll().contains("frumento_linha"))
        return true;
      if (m_daemon.state() == QProcess::NotRunning) break;
      QThread::msleep(100);
    }
    QFile log(m_dir.filePath(QStringLiteral("pulse.log")));
    log.open(QIODevice::ReadOnly);
    return fail(why, QStringLiteral("pulseaudio did not start:\n") + QString::fromLocal8Bit(log.readAll()));
  }
  ~SoundServer() {
    if (m_daemon.state() != QProcess::NotRunning) {
      m_daemon.terminate();
      if (!m_daemon.waitForFinished(5000)) m_daemon.kill();
      m_daemon.waitForFinished(2000);
    }
  }
  QString fifo() const { return m_fifo; }
  QString folder() const { return m_dir.path(); }

 private:
  static bool fail(QString* why, const QString& text) {
    *why = text;
    return false;
  }
  QTemporaryDir m_dir;
  QProcess m_daemon;
  QString m_fifo;
};

// The line's sound: light noise all along, the bursts at fixed times. ends[k]
// is the sample just after burst k's end mark.
struct LineSound {
  std::vector<int16_t> samples;
  std::vector<size_t> ends;
};

LineSound lineSound() {
  std::vector<DtmfStep> steps{{0, 1500}};
  std::vector<int> endMs;
  int at = 1500;
  for (int k = 0; k < kBursts; ++k) {
    for (const DtmfStep& step : dtmfBurst(kNumber, 70, 70)) {
      steps.push_back(step);
      at += step.ms;
      if (step.digit == kNumber.back().toLatin1()) endMs.push_back(at);
    }
    steps.push_back({0, 700});
    at += 700;
  }
  DtmfSynthOptions o;
  o.levelDbfs = -12;
  o.noiseDbfs = -45;
  o.seed = 7;
  LineSound s;
  s.samples = synthesizeDtmf(steps, o);
  for (int ms : endMs) s.ends.push_back(size_t(ms) * kSampleRate / 1000);
  return s;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const double at = p * double(v.size() - 1);
  const size_t i = size_t(at);
  return i + 1 < v.size() ? v[i] + (at - double(i)) * (v[i + 1] - v[i]) : v[i];
}

void BM_CallerPath(benchmark::State& state) {
  for (auto _ : state) {
    SoundServer server;
    QString why;
    if (!server.start(&why)) {
      state.SkipWithError(qPrintable(why));
      return;
    }
    // The plug-in's runtime folder (sockets, lock) and settings stay private.
    const QString runtime = server.folder() + QStringLiteral("/frumento");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    qputenv("XDG_CONFIG_HOME", (server.folder() + QStringLiteral("/config")).toUtf8());

    const LineSound sound = lineSound();
    std::vector<Clock::time_point> ends(sound.ends.size());
    std::atomic<size_t> endsWritten{0};
    std::atomic<bool> stop{false};

    TonaviBoxX box;
    std::vector<std::pair<Clock::time_point, QString>> numbers;
    QObject::connect(&box, &TonaviBoxX::OnCallerNumber,
                     [&](const QString& n) { numbers.emplace_back(Clock::now(), n); });
    box.ClosePlugIn();
    box.setA3RootPlugIn(QStringLiteral(FRUMENTO_PLUGIN_PROGRAM));
    box.RunPlugIn();
    box.ActivatePlugIn();
    QElapsedTimer waited;
    waited.start();
    while (!box.plugInConnected() && waited.elapsed() < 10000) QThread::msleep(20), QCoreApplication::processEvents();
    if (!box.plugInConnected()) {
      state.SkipWithError("the plug-in did not connect");
      return;
    }

    // Written in 2 ms pieces at real-time pace; a piece ends at every burst end.
    std::thread player([&] {
      const int fd = ::open(QFile::encodeName(server.fifo()).constData(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      const auto t0 = Clock::now();
      constexpr size_t kPiece = kSampleRate / 500;
      size_t next = 0;
      for (size_t at = 0; at < sound.samples.size() && !stop;) {
        size_t n = std::min(kPiece, sound.samples.size() - at);
        if (next < sound.ends.size() && at < sound.ends[next]) n = std::min(n, sound.ends[next] - at);
        std::this_thread::sleep_until(t0 + std::chrono::microseconds((at + n) * 1000000 / kSampleRate));
        if (::write(fd, sound.samples.data() + at, n * 2) != ssize_t(n * 2)) break;
        at += n;
        if (next < sound.ends.size() && at == sound.ends[next]) {
          ends[next] = Clock::now();
          endsWritten = ++next;
        }
      }
      ::close(fd);
    });
    QElapsedTimer playing;
    playing.start();
    const qint64 length = qint64(sound.samples.size()) * 1000 / kSampleRate;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
      if (playing.elapsed() > length + 1000 || numbers.size() >= sound.ends.size()) loop.quit();
    });
    check.start(50);
    loop.exec();
    stop = true;
    player.join();
    box.ClosePlugIn();

    // Each number belongs to the burst whose end lies nearest to it: the
    // end mark can be recognised before its tone is over.
    std::vector<double> ms;
    int wrong = 0;
    std::vector<bool> answered(sound.ends.size(), false);
    for (const auto& [when, number] : numbers) {
      size_t k = sound.ends.size();
      double best = 0;
      for (size_t i = 0; i < endsWritten; ++i) {
        const double d = std::chrono::duration<double, std::milli>(when - ends[i]).count();
        if (k == sound.ends.size() || std::abs(d) < std::abs(best)) {
          k = i;
          best = d;
        }
      }
      if (k == sound.ends.size() || answered[k] || number != kNumber) {
        ++wrong;
        continue;
      }
      answered[k] = true;
      ms.push_back(best);
    }
    wrong += int(std::count(answered.begin(), answered.end(), false));
    state.counters["bursts"] = double(sound.ends.size());
    state.counters["wrong"] = wrong;
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["min_ms"] = percentile(ms, 0);
    state.counters["p90_ms"] = percentile(ms, 0.9);
    state.counters["max_ms"] = percentile(ms, 1);
  }
}
BENCHMARK(BM_CallerPath)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
  // No display, also where one is at hand: the plug-in (a window program,
  // which inherits it) and this program run offscreen unless told otherwise.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
