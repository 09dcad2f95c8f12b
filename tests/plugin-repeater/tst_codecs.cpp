// The codec list and its numbered error texts: drivers that fail are left
// out, the format buffer is never smaller than a wave-format header, and the
// list of this computer holds the PCM converter (and LAME when installed).

#include <QLibrary>
#include <QtTest>
#include <stdexcept>

#include "plugin-repeater/AcmCodecs.h"
#include "tests/common/TestBase.h"

namespace {

// 18 bytes of a wave-format header, written out field by field.
QByteArray header(quint16 tag, quint16 channels, quint32 rate, quint32 avg, quint16 align, quint16 bits,
                  quint16 extra) {
  // Each field is appended lowest byte first, which is the little-endian layout of a wave-format
  // header; for example, rate 8000 (0x1F40) becomes the bytes 40 1F 00 00.
  QByteArray b;
  // Takes only the low `bytes` bytes of v, so a quint16 field passed as quint32 still adds exactly
  // two bytes.
  auto put = [&b](quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += char((v >> (8 * i)) & 0xFF);
  };
  // The comma operator runs the calls left to right, so the fields come out in header order:
  // 2+2+4+4+2+2+2 = 18 bytes.
  put(tag, 2), put(channels, 2), put(rate, 4), put(avg, 4), put(align, 2), put(bits, 2), put(extra, 2);
  return b;
}

// A driver whose answers are set field by field. With every field at its default it succeeds. The
// two pointers, when set, let a test see the buffer size it was given and count its closes.
struct FakeDriver : AcmDriver {
  quintptr driverId = 7;
  // Returned only after the details are filled in, so a failing result still arrives with filled
  // fields.
  int detailsResult = AcmResult::NoError;
  int enumResult = AcmResult::NoError;
  // Reported by maxFormatSize(). failingDriversAreLeftOut sets it to 10 to check that the listing
  // raises a buffer below 18 bytes.
  quint32 maxSize = 20;
  // Makes details() throw an exception that is not a codec result, before it fills anything.
  bool throwOther = false;
  QString name = QStringLiteral("Fake");
  quint32* bufferSeen = nullptr;
  int* closes = nullptr;

  quintptr id() const override { return driverId; }
  int details(AcmDriverDetails* out) override {
    if (throwOther) throw std::runtime_error("not a codec error");
    out->supportFlags = AcmSupportFlag::Codec | AcmSupportFlag::Local;
    // Padded with 40 'x' so the name is longer than the 31 characters that
    // failingDriversAreLeftOut expects the codec to keep.
    out->shortName = name + QString(40, u'x');
    out->longName = name;
    return detailsResult;
  }
  int priority(quint32* out) override {
    *out = 3;
    return AcmResult::NoError;
  }
  int open() override { return AcmResult::NoError; }
  int maxFormatSize(quint32* out) override {
    *out = maxSize;
    return AcmResult::NoError;
  }
  int enumFormats(quint32 bufferSize, const FormatCallback& each) override {
    if (bufferSeen) *bufferSeen = bufferSize;
    // The record fills the buffer with extra bytes; what follows them is not
    // the format's.
    const quint16 extra = quint16(bufferSize - 18);
    // The header declares `extra` extra bytes, followed by that many 0x05 bytes and four bytes of
    // "junk". With a 20-byte buffer, extra is 2, so the kept format must be the header plus
    // "\x05\x05" and no junk.
    each(QStringLiteral("Formato A"), header(2, 1, 8000, 4096, 256, 4, extra) + QByteArray(extra, '\x05') + "junk");
    // The format is delivered before the result is returned, so a failing enumResult comes after a
    // format has already been reported.
    return enumResult;
  }
  int close() override {
    if (closes) ++*closes;
    return AcmResult::NoError;
  }
};

}  // namespace

class TstCodecs : public QObject {
  Q_OBJECT
 private slots:
  // Resets the driver source after every test, so one test's fake list cannot reach the next,
  // thisComputersCodecs included.
  void cleanup() { setCodecDriverSource({}); }

  // Each row gives a result code, an optional context and the full message. The context goes
  // between the numbered header line and the text, joined by CRLF. An unknown code gets #013 with
  // the code quoted.
  void messages_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unknown code 1") << 1 << QString() << "Erro #013: \r\nUm erro inesperado aconteceu (código #1).";
    QTest::newRow("unknown code with context")
        << 99 << "Contexto"
        << "Erro #013: \r\nContexto\r\nUm erro inesperado aconteceu (código #99).";
    QTest::newRow("no driver")
        << 6 << QString()
        << "Erro #008: \r\nO driver apropriado não está disponível para fornecer seleções de formato válidos.";
    QTest::newRow("bad format with context")
        << 32 << "Erro #048: \r\nErro abrindo driver de áudio."
        << "Erro #023: \r\nErro #048: \r\nErro abrindo driver de áudio.\r\nO formato de áudio selecionado não é "
           "suportado nesta máquina.";
    QTest::newRow("wave and stream unprepared share a text")
        << 514 << QString() << "Erro #003: \r\nImpossivel apresentar esta ação em um cabeçalho que não foi preparado.";
    QTest::newRow("busy") << 513 << QString() << "Erro #002: \r\nA conversão fluxo já é em uso.";
  }
  // If CheckACMResult throws nothing, got and className stay empty and the comparisons fail. A
  // different exception type would escape the test.
  void messages() {
    QFETCH(int, code);
    QFETCH(QString, context);
    QFETCH(QString, expected);
    QString got;
    QString className;
    try {
      CheckACMResult<EACMCodecError>(code, context);
    } catch (const QVX_Error& e) {
      got = e.message();
      className = e.className();
    }
    QCOMPARE(got, expected);
    QCOMPARE(className, QStringLiteral("EACMCodecError"));
  }

  // A zero result must not throw; any exception fails this test.
  void successRaisesNothing() { CheckACMResult(0, QStringLiteral("x")); }

  // Four drivers: the first fails its details and the fourth fails its format listing, so both are
  // left out. The second reports a 10-byte maximum and the third a normal 20.
  void failingDriversAreLeftOut() {
    quint32 buffer = 0;
    int closes = 0;
    setCodecDriverSource([&buffer, &closes] {
      std::vector<std::unique_ptr<AcmDriver>> d;
      auto unreadable = std::make_unique<FakeDriver>();
      unreadable->detailsResult = AcmResult::NoDriver;
      d.push_back(std::move(unreadable));
      auto small = std::make_unique<FakeDriver>();
      small->driverId = 8;
      small->maxSize = 10;
      small->bufferSeen = &buffer;
      d.push_back(std::move(small));
      auto extra = std::make_unique<FakeDriver>();
      extra->driverId = 9;
      d.push_back(std::move(extra));
      auto badFormats = std::make_unique<FakeDriver>();
      badFormats->enumResult = AcmResult::InvalidParam;
      badFormats->closes = &closes;
      d.push_back(std::move(badFormats));
      return d;
    });
    LoadCodecs();
    QCOMPARE(CodecCount(), 2);
    const TdeCodec* c = GetCodec(0);
    QVERIFY(c);
    QCOMPARE(c->driverId(), quintptr(8));
    // The small driver was handed 18 bytes and not 10, so extra = 18 - 18 = 0.
    QCOMPARE(buffer, 18u);  // raised to a wave-format header
    QCOMPARE(c->maxFormatSize(), 18u);
    QCOMPARE(closes, 1);  // closed although its formats failed
    QCOMPARE(c->priority(), 3u);
    QCOMPARE(c->support(), TdeCodec::Support(TdeCodec::Codec | TdeCodec::Local));
    QCOMPARE(c->shortName().size(), 31);
    QCOMPARE(c->formats().size(), 1);
    QCOMPARE(c->formats()[0].name, QStringLiteral("Formato A"));
    // With extra 0 the kept format is the bare header: no 0x05 bytes and no junk.
    QCOMPARE(c->formats()[0].waveFormat, header(2, 1, 8000, 4096, 256, 4, 0));
    const TdeCodec* withExtra = GetCodec(1);
    QCOMPARE(withExtra->driverId(), quintptr(9));
    QCOMPARE(withExtra->maxFormatSize(), 20u);
    QCOMPARE(withExtra->formats()[0].waveFormat, header(2, 1, 8000, 4096, 256, 4, 2) + "\x05\x05");
    ClearCodecs();
    QCOMPARE(CodecCount(), 0);
  }

  // The second driver throws something other than a codec result. The exception leaves LoadCodecs,
  // the first driver stays listed, and the third is never added.
  void otherFailuresEndTheListing() {
    setCodecDriverSource([] {
      std::vector<std::unique_ptr<AcmDriver>> d;
      d.push_back(std::make_unique<FakeDriver>());
      auto other = std::make_unique<FakeDriver>();
      other->throwOther = true;
      d.push_back(std::move(other));
      d.push_back(std::make_unique<FakeDriver>());
      return d;
    });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, LoadCodecs());
    QCOMPARE(CodecCount(), 1);
  }

  // Reads the real drivers of this computer, with the source reset to its default by cleanup.
  void thisComputersCodecs() {
    LoadCodecs();
    QVERIFY(CodecCount() >= 1);
    const TdeCodec* pcm = GetCodec(0);
    QCOMPARE(pcm->shortName(), QStringLiteral("PCM"));
    QVERIFY(pcm->support() & TdeCodec::Converter);
    bool found = false;
    for (const TdeCodec::Format& f : pcm->formats()) {
      if (f.name != QStringLiteral("16000 Hz, 16 Bit, Mono")) continue;
      found = true;
      // PCM, 1 channel, 16000 Hz, 32000 bytes/s, 2-byte blocks, 16 bits, no extra.
      QCOMPARE(f.waveFormat, QByteArray::fromHex("0100 0100 803e0000 007d0000 0200 1000 0000"));
    }
    QVERIFY(found);

    // Whether the library loads decides how many codecs are expected; the second codec is then
    // taken to be the MP3 one.
    QLibrary lame(QStringLiteral("mp3lame"), 0);
    const bool lameInstalled = lame.load();
    QCOMPARE(CodecCount(), lameInstalled ? 2 : 1);
    if (lameInstalled) {
      const TdeCodec* mp3 = GetCodec(1);
      QVERIFY(mp3->support() & TdeCodec::Codec);
      QCOMPARE(mp3->maxFormatSize(), 30u);
      bool mono16 = false;
      for (const TdeCodec::Format& f : mp3->formats()) {
        // Every MP3 format is 30 bytes: the 18-byte header with tag 0x55 and 12 extra bytes
        // (0x000C).
        QCOMPARE(f.waveFormat.size(), 30);
        QCOMPARE(f.waveFormat.left(2), QByteArray::fromHex("5500"));
        if (f.name == QStringLiteral("16 kBit/s, 16000 Hz, Mono")) {
          mono16 = true;
          // 2000 bytes/s; a 576-sample frame at 16 kbit/s is 72 bytes.
          QCOMPARE(f.waveFormat, QByteArray::fromHex("5500 0100 803e0000 d0070000 0100 0000 0c00"
                                                     "0100 02000000 4800 0100 0000"));
        }
      }
      QVERIFY(mono16);
    }
  }
};

FRUMENTO_TEST_MAIN(TstCodecs)
#include "tst_codecs.moc"
