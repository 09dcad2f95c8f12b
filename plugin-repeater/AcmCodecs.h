#pragma once

#include <QByteArray>
#include <QFlags>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

// Errors of the sound layer, with the numbered Portuguese texts the line
// monitor shows and logs.
class QVX_Error : public std::exception {
 public:
  explicit QVX_Error(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}
  const QString& message() const { return m_message; }
  const char* what() const noexcept override { return m_what.constData(); }
  virtual QString className() const { return QStringLiteral("QVX_Error"); }

 private:
  QString m_message;
  QByteArray m_what;
};

class EACMCodecError : public QVX_Error {
 public:
  using QVX_Error::QVX_Error;
  QString className() const override { return QStringLiteral("EACMCodecError"); }
};

// Result codes of the multimedia and codec calls (0 = success).
namespace AcmResult {
enum : int {
  NoError = 0,
  Error = 1,
  BadDeviceId = 2,
  NotEnabled = 3,
  Allocated = 4,
  InvalidHandle = 5,
  NoDriver = 6,
  NoMemory = 7,
  NotSupported = 8,
  InvalidFlag = 10,
  InvalidParam = 11,
  HandleBusy = 12,
  BadFormat = 32,
  StillPlaying = 33,
  Unprepared = 34,
  Sync = 35,
  NotPossible = 512,
  Busy = 513,
  StreamUnprepared = 514,
};
}

// The message of a failed call: the text of its code with the context (and
// a line break after it) in place of "%s".
QString acmErrorText(int code, const QString& context);

// Returns when code is 0; otherwise throws E with acmErrorText.
template <class E = QVX_Error>
void CheckACMResult(int code, const QString& context) {
  if (code != AcmResult::NoError) throw E(acmErrorText(code, context));
}

// Support flags of a driver's details, as the drivers report them.
namespace AcmSupportFlag {
enum : quint32 {
  Codec = 0x00000001,
  Converter = 0x00000002,
  Filter = 0x00000004,
  Hardware = 0x00000008,
  Async = 0x00000010,
  Local = 0x40000000,
  Disabled = 0x80000000,
};
}

struct AcmDriverDetails {
  quint32 supportFlags = 0;
  QString shortName;  // 32 characters
  QString longName;   // 128
  QString copyright;  // 80
  QString licensing;  // 128
  QString features;   // 512
};

// One installed audio codec driver, as the platform offers it. Every call
// returns an AcmResult code.
class AcmDriver {
 public:
  virtual ~AcmDriver() = default;
  virtual quintptr id() const = 0;
  virtual int details(AcmDriverDetails* out) = 0;
  virtual int priority(quint32* out) = 0;
  virtual int open() = 0;
  // Size in bytes of the driver's largest wave-format record.
  virtual int maxFormatSize(quint32* out) = 0;
  // Reports each format with its name and its wave-format record, which
  // fits in bufferSize bytes.
  using FormatCallback = std::function<void(const QString& name, const QByteArray& waveFormat)>;
  virtual int enumFormats(quint32 bufferSize, const FormatCallback& each) = 0;
  virtual int close() = 0;
};

// One codec driver with its details and its formats.
class TdeCodec {
 public:
  enum SupportItem {
    Codec = 0x1,
    Converter = 0x2,
    Filter = 0x4,
    Hardware = 0x8,
    Async = 0x10,
    Local = 0x20,
    Disabled = 0x40
  };
  Q_DECLARE_FLAGS(Support, SupportItem)

  struct Format {
    QString name;           // at most 127 characters
    QByteArray waveFormat;  // 18 bytes plus the record's extra size
  };

  // Reads the driver; throws EACMCodecError when a step fails (the driver
  // is closed again when it was opened).
  explicit TdeCodec(AcmDriver& driver);

  quintptr driverId() const { return m_driverId; }
  const AcmDriverDetails& details() const { return m_details; }
  quint32 priority() const { return m_priority; }
  Support support() const { return m_support; }
  QString shortName() const { return m_details.shortName; }
  QString longName() const { return m_details.longName; }
  QString copyright() const { return m_details.copyright; }
  QString licensing() const { return m_details.licensing; }
  QString features() const { return m_details.features; }
  const QList<Format>& formats() const { return m_formats; }
  quint32 maxFormatSize() const { return m_maxFormatSize; }

 private:
  quintptr m_driverId = 0;
  AcmDriverDetails m_details;
  quint32 m_priority = 0;
  Support m_support;
  QList<Format> m_formats;
  quint32 m_maxFormatSize = 0;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TdeCodec::Support)

// The program-wide codec list, built on first use.
int CodecCount();
const TdeCodec* GetCodec(int index);
// Lists the drivers again; a driver that fails with a QVX_Error is left out,
// any other exception ends the listing and is thrown on.
void LoadCodecs();
void ClearCodecs();

// What this computer offers: the PCM converter and, when the library is
// installed, the LAME MP3 encoder. Tests put drivers of their own.
using CodecDriverSource = std::function<std::vector<std::unique_ptr<AcmDriver>>()>;
std::vector<std::unique_ptr<AcmDriver>> platformCodecDrivers();
void setCodecDriverSource(CodecDriverSource source);
