#pragma once

#include <QChar>
#include <QString>
#include <optional>

class LineContext;

// The caller's number of one line, assembled from DTMF keys or an FSK
// record, normalised, shown and sent; and the number dialled on the line,
// taken a few quiet seconds after its last key (key by key on the windows of
// lines 3-6). It works on the line's state, which the line's context keeps.
class CallerIdAssembly {
 public:
  explicit CallerIdAssembly(LineContext& line) : m_s(line) {}

  // Category digit + area code + number; other lengths unchanged.
  static QString FormatFone(const QString& digits, bool noCategory, const QString& localAreaCode);
  void identify(const QString& text, bool dtmf);

  void dtmfKey(int key, std::optional<double> keyLevel);
  void fskRecord(const QString& name, const QString& callerNumber, const QString& dateTime);
  // A second of the dialled-number timer.
  void digitTick();

 private:
  void keyEarlier(QChar key);
  void dialledKeyByKey();
  // The call's record ("DATA_FILTER_ID_INIT->" + kind ... "DATA_FILTER_ID_END->"
  // + direction), started at the recording's start or 00:00:00.
  void sendCallRecord(const QString& kind, const QString& channel, const QString& op, const QString& ddd,
                      const QString& number, const QString& index, const QString& direction);

  LineContext& m_s;
  // The keys of a second sequence that began while one was in progress.
  QString SpareSequence;
  // Seconds since the last dialled key.
  int DigitTicks = 0;
};
