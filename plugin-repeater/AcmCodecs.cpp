/*
 * Builds a program-wide list of audio codecs from a replaceable source of drivers. The built-in
 * drivers are a PCM converter and, when its library loads, a LAME MP3 encoder. TdeCodec reads one
 * driver in a fixed order: details, priority, open, largest record size, formats, close. Each
 * failed step throws EACMCodecError with a numbered Portuguese text built by acmErrorText.
 * LoadCodecs fills the static list and skips drivers that fail. CodecCount and GetCodec build the
 * list on first use, and setCodecDriverSource chooses the drivers the next LoadCodecs reads.
 */
#include "plugin-repeater/AcmCodecs.h"

#include <QLibrary>
#include <QtEndian>

namespace {

// Size of the fixed header: 2+2+4+4+2+2+2 bytes for tag, channels, rate, average bytes, block
// align, bits and extra size.
constexpr quint32 kWaveFormatSize = 18;

// A context names the step that failed; acmErrorText puts it, followed by a line break, where the
// code's text has %s, so the step's number comes before the reason.
const QString kContextDetails = QStringLiteral("Erro #046: \r\nErro recuperando detalhes do driver.");
const QString kContextPriority = QStringLiteral("Erro #047: \r\nErro recuperando prioridade do driver.");
const QString kContextOpen = QStringLiteral("Erro #048: \r\nErro abrindo driver de áudio.");
const QString kContextSize = QStringLiteral("Erro #049: \r\nErro enquanto solicitava o tamanho e formato de som.");
const QString kContextClose = QStringLiteral("Erro #050: \r\nErro ao desativar driver.");
const QString kContextFormats = QStringLiteral("Erro #051: \r\nErro ao enumerar formatos de aúdio.");

QString messageOf(int code) {
  // Unprepared and StreamUnprepared share one text. Error and any unlisted code take the default,
  // where arg fills %1 with the number and leaves %s in place; code 99 gives "(código #99)".
  switch (code) {
    case AcmResult::BadDeviceId:
      return QStringLiteral("Erro #018: \r\n%sNúmero de despositivo incorreto (Bad device ID).");
    case AcmResult::NotEnabled:
      return QStringLiteral("Erro #019: \r\n%sDriver não habilitado.");
    case AcmResult::Allocated:
      return QStringLiteral("Erro #020: \r\n%sDevice já alocado.");
    case AcmResult::InvalidHandle:
      return QStringLiteral("Erro #004: \r\n%sO Handle especificado é inválido.");
    case AcmResult::NoDriver:
      return QStringLiteral(
          "Erro #008: \r\n%sO driver apropriado não está disponível para fornecer seleções de formato válidos.");
    case AcmResult::NoMemory:
      return QStringLiteral("Erro #007: \r\n%sO sistema é incapaz de alocar recursos.");
    case AcmResult::NotSupported:
      return QStringLiteral("Erro #021: \r\n%sFunção não suportado.");
    case AcmResult::InvalidFlag:
      return QStringLiteral("Erro #005: \r\n%sPelo menos um flag é inválido.");
    case AcmResult::InvalidParam:
      return QStringLiteral("Erro #006: \r\n%sPelo menos um parâmetro é inválido.");
    case AcmResult::HandleBusy:
      return QStringLiteral("Erro #022: \r\n%sDevice handle em uso.");
    case AcmResult::BadFormat:
      return QStringLiteral("Erro #023: \r\n%sO formato de áudio selecionado não é suportado nesta máquina.");
    case AcmResult::StillPlaying:
      return QStringLiteral("Erro #024: \r\n%sO dispositivo de aúdio ainda está ativo.");
    case AcmResult::Unprepared:
    case AcmResult::StreamUnprepared:
      return QStringLiteral("Erro #003: \r\n%sImpossivel apresentar esta ação em um cabeçalho que não foi preparado.");
    case AcmResult::Sync:
      return QStringLiteral("Erro #025: \r\n%sDevice é síncrono.");
    case AcmResult::NotPossible:
      return QStringLiteral("Erro #001: \r\n%sA operação solicitada não poder ser apresentada.");
    case AcmResult::Busy:
      return QStringLiteral("Erro #002: \r\n%sA conversão fluxo já é em uso.");
    default:
      return QStringLiteral("Erro #013: \r\n%sUm erro inesperado aconteceu (código #%1).").arg(code);
  }
}

// A wave-format record: the 18 bytes of the header, little-endian, then the
// extra bytes whose count the header's last field holds.
QByteArray waveFormat(quint16 tag, quint16 channels, quint32 rate, quint32 avgBytes, quint16 blockAlign, quint16 bits,
                      const QByteArray& extra = {}) {
  // The header starts zero-filled, and each field is written at its fixed little-endian offset.
  QByteArray r(int(kWaveFormatSize), '\0');
  char* p = r.data();
  qToLittleEndian<quint16>(tag, p);
  qToLittleEndian<quint16>(channels, p + 2);
  qToLittleEndian<quint32>(rate, p + 4);
  qToLittleEndian<quint32>(avgBytes, p + 8);
  qToLittleEndian<quint16>(blockAlign, p + 12);
  qToLittleEndian<quint16>(bits, p + 14);
  // The extra size is stored as 16 bits, so it matches the bytes appended only for extras under
  // 65536 bytes.
  qToLittleEndian<quint16>(quint16(extra.size()), p + 16);
  return r + extra;
}

// Any count other than 1 is named stereo; the drivers here pass only 1 and 2.
QString channelsName(int channels) { return channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Estéreo"); }

// PCM conversion, always there.
class PcmDriver : public AcmDriver {
 public:
  quintptr id() const override { return 1; }
  int details(AcmDriverDetails* out) override {
    out->supportFlags = AcmSupportFlag::Converter;
    out->shortName = QStringLiteral("PCM");
    out->longName = QStringLiteral("Conversor PCM");
    out->features = QStringLiteral("Converte taxas de amostragem, tamanhos de amostra e canais PCM.");
    return AcmResult::NoError;
  }
  int priority(quint32* out) override {
    *out = 1;
    return AcmResult::NoError;
  }
  int open() override { return AcmResult::NoError; }
  int maxFormatSize(quint32* out) override {
    *out = kWaveFormatSize;
    return AcmResult::NoError;
  }
  int enumFormats(quint32 bufferSize, const FormatCallback& each) override {
    // TdeCodec always passes at least 18 bytes, so this refusal only meets other callers.
    if (bufferSize < kWaveFormatSize) return AcmResult::InvalidParam;
    // Lists 7 rates × 2 sample sizes × 2 channel counts, giving 28 PCM formats.
    for (quint32 rate : {8000u, 11025u, 16000u, 22050u, 32000u, 44100u, 48000u})
      for (quint16 bits : {8, 16})
        for (quint16 channels : {1, 2}) {
          // Bytes per sample frame: 16-bit stereo gives 2*16/8 = 4, and at 44100 Hz the average is
          // 176400 bytes per second.
          const quint16 align = quint16(channels * bits / 8);
          each(QStringLiteral("%1 Hz, %2 Bit, %3").arg(rate).arg(bits).arg(channelsName(channels)),
               waveFormat(1, channels, rate, rate * align, align, bits));
        }
    return AcmResult::NoError;
  }
  int close() override { return AcmResult::NoError; }
};

// The LAME MP3 encoder, when its library is installed.
class LameDriver : public AcmDriver {
 public:
  // The 18-byte header plus a 12-byte extra: 30 bytes per record.
  static constexpr quint32 kRecordSize = kWaveFormatSize + 12;

  // Asks QLibrary for the mp3lame library of major version 0.
  LameDriver() : m_library(QStringLiteral("mp3lame"), 0) {}
  quintptr id() const override { return 2; }
  int details(AcmDriverDetails* out) override {
    const QString v = version();
    // A library that is missing, or lacks the two functions, reports NoDriver, which makes
    // TdeCodec throw and LoadCodecs leave this driver out.
    if (v.isNull()) return AcmResult::NoDriver;
    out->supportFlags = AcmSupportFlag::Codec;
    out->shortName = QStringLiteral("MPEG Layer-3");
    out->longName = QStringLiteral("LAME MP3 ") + v;
    out->features = QStringLiteral("Codificador MPEG Layer-3 (MP3) LAME ") + v;
    return AcmResult::NoError;
  }
  int priority(quint32* out) override {
    *out = 2;
    return AcmResult::NoError;
  }
  // Loading here keeps the library in memory through the format listing until close unloads it.
  int open() override { return m_library.load() ? AcmResult::NoError : AcmResult::NoDriver; }
  int maxFormatSize(quint32* out) override {
    *out = kRecordSize;
    return AcmResult::NoError;
  }
  int enumFormats(quint32 bufferSize, const FormatCallback& each) override {
    if (bufferSize < kRecordSize) return AcmResult::InvalidParam;
    static const quint16 kMpeg1[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const quint16 kMpeg2[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const quint16 kMpeg25[] = {8, 16, 24, 32, 40, 48, 56, 64};
    for (quint32 rate : {8000u, 11025u, 12000u, 16000u, 22050u, 24000u, 32000u, 44100u, 48000u}) {
      // Rates of 32000 Hz and above use the first bitrate table, rates below 16000 Hz the third,
      // and the rest the second; 216 formats in all.
      const bool mpeg1 = rate >= 32000, mpeg25 = rate < 16000;
      const quint16* rates = mpeg1 ? kMpeg1 : mpeg25 ? kMpeg25 : kMpeg2;
      const int count = mpeg1 ? int(std::size(kMpeg1)) : mpeg25 ? int(std::size(kMpeg25)) : int(std::size(kMpeg2));
      const quint32 samplesPerFrame = mpeg1 ? 1152 : 576;
      for (int i = 0; i < count; ++i)
        for (quint16 channels : {1, 2}) {
          const quint32 kbps = rates[i];
          QByteArray extra(12, '\0');
          qToLittleEndian<quint16>(1, extra.data());                                                 // MPEG layer 3
          qToLittleEndian<quint32>(2, extra.data() + 2);                                             // no padding
          // Frame length is samples × bitrate ÷ 8 ÷ rate, with kbit/s × 125 giving bytes per
          // second. At 44100 Hz and 128 kbit/s: 1152*128*125/44100 = 417 after integer division.
          qToLittleEndian<quint16>(quint16(samplesPerFrame * kbps * 125 / rate), extra.data() + 6);  // frame bytes
          qToLittleEndian<quint16>(1, extra.data() + 8);                                             // frames per block
          each(QStringLiteral("%1 kBit/s, %2 Hz, %3").arg(kbps).arg(rate).arg(channelsName(channels)),
               waveFormat(0x55, channels, rate, kbps * 125, 1, 0, extra));
        }
    }
    return AcmResult::NoError;
  }
  int close() override {
    m_library.unload();
    return AcmResult::NoError;
  }

 private:
  QString version() {
    // Unloads afterwards only when it loaded the library itself, so a load held since open is not
    // undone.
    const bool wasLoaded = m_library.isLoaded();
    if (!wasLoaded && !m_library.load()) return {};
    using VersionFn = const char* (*)();
    const auto fn = reinterpret_cast<VersionFn>(m_library.resolve("get_lame_version"));
    const QString v = fn && m_library.resolve("lame_init") ? QString::fromLatin1(fn()) : QString();
    if (!wasLoaded) m_library.unload();
    return v;
  }

  QLibrary m_library;
};

std::vector<std::unique_ptr<TdeCodec>>& codecList() {
  // Function-local statics are made on first call, so the list, its flag and the source exist
  // before any caller uses them.
  static std::vector<std::unique_ptr<TdeCodec>> list;
  return list;
}

bool& codecListBuilt() {
  static bool built = false;
  return built;
}

CodecDriverSource& driverSource() {
  static CodecDriverSource source = &platformCodecDrivers;
  return source;
}

}  // namespace

QString acmErrorText(int code, const QString& context) {
  QString text = messageOf(code);
  // An empty context removes %s, leaving the code's own text right after the number line.
  return text.replace(QStringLiteral("%s"), context.isEmpty() ? QString() : context + QStringLiteral("\r\n"));
}

TdeCodec::TdeCodec(AcmDriver& driver) : m_driverId(driver.id()) {
  // Details and priority are read before open, so a failure there throws without the driver having
  // been opened or closed.
  CheckACMResult<EACMCodecError>(driver.details(&m_details), kContextDetails);
  CheckACMResult<EACMCodecError>(driver.priority(&m_priority), kContextPriority);
  const std::pair<quint32, SupportItem> flags[] = {
      {AcmSupportFlag::Codec, Codec},       {AcmSupportFlag::Converter, Converter}, {AcmSupportFlag::Filter, Filter},
      {AcmSupportFlag::Hardware, Hardware}, {AcmSupportFlag::Async, Async},         {AcmSupportFlag::Local, Local},
      {AcmSupportFlag::Disabled, Disabled}};
  // Maps driver bits to SupportItem bits: Local 0x40000000 becomes 0x20 and Disabled 0x80000000
  // becomes 0x40, while the others keep their values.
  for (const auto& [flag, item] : flags)
    if (m_details.supportFlags & flag) m_support |= item;
  // The lengths of the system's name fields, their closing zero included.
  m_details.shortName.truncate(31);
  m_details.longName.truncate(127);
  m_details.copyright.truncate(79);
  m_details.licensing.truncate(127);
  m_details.features.truncate(511);

  CheckACMResult<EACMCodecError>(driver.open(), kContextOpen);
  // From here any exception first closes the driver and is then thrown on; a failure of that close
  // is not reported.
  try {
    quint32 size = 0;
    CheckACMResult<EACMCodecError>(driver.maxFormatSize(&size), kContextSize);
    // At least 18, so a driver that reports a smaller size still leaves room for the header.
    m_maxFormatSize = qMax(size, kWaveFormatSize);
    const int result = driver.enumFormats(m_maxFormatSize, [this](const QString& name, const QByteArray& format) {
      // Each record is cut to the size asked for, padded with zeros to 18 bytes, then cut to the
      // length its header declares. A 10-byte record becomes 18 zero-padded bytes with extra 0,
      // and a 30-byte LAME record with extra 12 stays 30.
      QByteArray copy = format.left(int(m_maxFormatSize));
      if (copy.size() < int(kWaveFormatSize)) copy.append(int(kWaveFormatSize) - copy.size(), '\0');
      const quint16 extra = qFromLittleEndian<quint16>(copy.constData() + 16);
      m_formats.append({name.left(127), copy.left(int(kWaveFormatSize) + extra)});
    });
    // Formats reported before a failing result are already appended, but they are lost with the
    // object once this throws.
    CheckACMResult<EACMCodecError>(result, kContextFormats);
  } catch (...) {
    driver.close();
    throw;
  }
  // A failing close also throws, so LoadCodecs drops that codec.
  CheckACMResult<EACMCodecError>(driver.close(), kContextClose);
}

int CodecCount() {
  if (!codecListBuilt()) LoadCodecs();
  return int(codecList().size());
}

const TdeCodec* GetCodec(int index) {
  if (!codecListBuilt()) LoadCodecs();
  const auto& list = codecList();
  // An index out of range, negative included, gives nullptr.
  return index >= 0 && index < int(list.size()) ? list[size_t(index)].get() : nullptr;
}

// Leaves the built flag set, so CodecCount reports 0 until LoadCodecs runs again.
void ClearCodecs() { codecList().clear(); }

void LoadCodecs() {
  // Set first, so a listing that ends in an exception is not retried on the next CodecCount or
  // GetCodec.
  codecListBuilt() = true;
  ClearCodecs();
  // The source is called once per listing, and its drivers live until the loop ends; codecs keep
  // only what they read from them.
  for (const std::unique_ptr<AcmDriver>& driver : driverSource()()) {
    try {
      codecList().push_back(std::make_unique<TdeCodec>(*driver));
    } catch (const QVX_Error&) {
      // A driver that cannot be read is left out.
    }
  }
}

std::vector<std::unique_ptr<AcmDriver>> platformCodecDrivers() {
  std::vector<std::unique_ptr<AcmDriver>> drivers;
  drivers.push_back(std::make_unique<PcmDriver>());
  QLibrary lame(QStringLiteral("mp3lame"), 0);
  // Loads only to probe that the library exists and unloads at once; the driver loads it again in
  // its own open.
  if (lame.load()) {
    lame.unload();
    drivers.push_back(std::make_unique<LameDriver>());
  }
  return drivers;
}

void setCodecDriverSource(CodecDriverSource source) {
  // An empty function restores the platform drivers; a list already built stays until LoadCodecs
  // runs again.
  driverSource() = source ? std::move(source) : CodecDriverSource(&platformCodecDrivers);
}
