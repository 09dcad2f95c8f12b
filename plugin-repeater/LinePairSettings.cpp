/*
 * Moves a line pair's stored values between two settings files: the device keys go to the config
 * file, everything else to the pair's own section of the global file, except the local area code,
 * which lives in the shared "GLOBAL" section. read fills each field from the files or its default,
 * bounds a few stored values and makes the recordings folder, falling back to the program's "MP3/"
 * folder when it cannot. save first fills empty line names and makes both line folders, then
 * writes every key through one transaction per file and commits only when all writes succeeded.
 * Default names, ports and line folders are worked out from firstLine, so it must be set before
 * read or save.
 */
#include "plugin-repeater/LinePairSettings.h"

#include "platform/OwnerOnly.h"
#include "plugin-repeater/SettingsTransaction.h"

namespace {

// Section shared by every pair; only DDDLocal is read from and written to it here.
const QString kGlobal = QStringLiteral("GLOBAL");

// Appends "/" only when it is missing, so "C:/Rec" and "C:/Rec/" both give "C:/Rec/" and joined
// paths neither double nor lose the separator.
QString withSlash(QString folder) {
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

// The box text is trimmed and parsed; any text that is not an integer, the empty box included,
// gives the fallback, so " 3825 " gives 3825 and "abc" gives the default port. No range is
// checked.
int portOf(const QString& text, int fallback) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : fallback;
}

}  // namespace

// Every pair window names its lines "Linha 1" and "Linha 2".
QString LinePairSettings::defaultLineName(int line) const { return QStringLiteral("Linha %1").arg(line); }
int LinePairSettings::defaultLocalPort(int line) const { return 3820 + firstLine + line - 1; }
int LinePairSettings::defaultRemotePort(int line) const { return 6510 + firstLine + line - 1; }

// QTDLinha holds the adapter index plus one (save writes CBTipoAdp + 1), so stored 1 to 3 map back
// to 0 to 2; the default -1 or any other number gives -1.
int LinePairSettings::adapterIndexFromQtdLinha() const {
  const int index = QTDLinha - 1;
  return index >= 0 && index <= 2 ? index : -1;
}

// With nothing valid stored this gives 0 lines; QTDLinha 2 gives index 1 and so 2 lines.
int LinePairSettings::linesAtLastApply() const { return adapterIndexFromQtdLinha() + 1; }

QString LinePairSettings::lineFolder(int line) const {
  const QString name = line == 1 ? LineName1 : LineName2;
  return withSlash(EditPasta) + QStringLiteral("Linha%1(%2)").arg(firstLine + line - 1).arg(name);
}

void LinePairSettings::read(const SettingsFile& config, const SettingsFile& global, const QString& programFolder,
                            bool* folderFailed) {
  // DeviceName defaults to its current value, so a missing key keeps whatever the field already
  // held; the other config keys fall back to -1.
  const QString& s = section;
  DeviceName = config.readString(s, QStringLiteral("DeviceName"), DeviceName);
  DeviceID = config.readInteger(s, QStringLiteral("DeviceID"), -1);
  SelectIndexDevice = config.readInteger(s, QStringLiteral("SelectIndexDevice"), -1);
  SelectIndexSource = config.readInteger(s, QStringLiteral("SelectIndexSource"), -1);
  QTDLinha = config.readInteger(s, QStringLiteral("QTDLinha"), -1);

  LineName1 = global.readString(s, QStringLiteral("LineName1"), defaultLineName(1));
  LineName2 = global.readString(s, QStringLiteral("LineName2"), defaultLineName(2));
  BufferRecord = global.readInteger(s, QStringLiteral("BufferRecord"), 1);
  // Read from the shared "GLOBAL" section, not the pair's own.
  DDDLocal = global.readString(kGlobal, QStringLiteral("DDDLocal"));
  CheckTexto = global.readBool(s, QStringLiteral("CheckTexto"), false);
  SpinLimiteRing1 = global.readInteger(s, QStringLiteral("SpinLimiteRing1"), 30);
  SpinLimiteRing2 = global.readInteger(s, QStringLiteral("SpinLimiteRing2"), 30);
  chkTipoL1 = global.readBool(s, QStringLiteral("chkTipoL1"), false);
  chkTipoL2 = global.readBool(s, QStringLiteral("chkTipoL2"), false);
  AutoVolume = global.readBool(s, QStringLiteral("AutoVolume"), true);
  CBTipoAdp = global.readInteger(s, QStringLiteral("CBTipoAdp"), 1);
  Volume = global.readInteger(s, QStringLiteral("Volume"), 25);

  // The fallback folder itself is not made here; only the stored or default folder is attempted.
  const QString fallback = withSlash(programFolder) + QStringLiteral("MP3/");
  EditPasta = withSlash(global.readString(s, QStringLiteral("EditPasta"), fallback));
  // Cleared first so the caller sees only the outcome of this read.
  if (folderFailed) *folderFailed = false;
  // The recordings and their folders are the owner's alone.
  if (!OwnerOnly::makeFolder(EditPasta)) {
    if (folderFailed) *folderFailed = true;
    EditPasta = fallback;
  }

  // Ports are stored as integers and turned into box text; save parses them back through portOf.
  LocalPort1 = QString::number(global.readInteger(s, QStringLiteral("LocalPort1"), defaultLocalPort(1)));
  LocalPort2 = QString::number(global.readInteger(s, QStringLiteral("LocalPort2"), defaultLocalPort(2)));
  RemotePort1 = QString::number(global.readInteger(s, QStringLiteral("RemotePort1"), defaultRemotePort(1)));
  RemotePort2 = QString::number(global.readInteger(s, QStringLiteral("RemotePort2"), defaultRemotePort(2)));
  chkSameIP1 = global.readBool(s, QStringLiteral("chkSameIP1"), true);
  chkSameIP2 = global.readBool(s, QStringLiteral("chkSameIP2"), true);
  chkPermiteReceive1 = global.readBool(s, QStringLiteral("chkPermiteReceive1"), true);
  chkPermiteReceive2 = global.readBool(s, QStringLiteral("chkPermiteReceive2"), true);
  chkSendDTMF = global.readBool(s, QStringLiteral("chkSendDTMF"), true);
  chkSendFormatado = global.readBool(s, QStringLiteral("chkSendFormatado"), true);
  chkIndexPhone = global.readBool(s, QStringLiteral("chkIndexPhone"), true);
  chkRing = global.readBool(s, QStringLiteral("chkRing"), true);
  chkNumeroDiscado = global.readBool(s, QStringLiteral("chkNumeroDiscado"), true);
  chkNameFile = global.readBool(s, QStringLiteral("chkNameFile"), true);
  cbBitRat1 = global.readInteger(s, QStringLiteral("cbBitRat1"), 1);
  cbBitRat2 = global.readInteger(s, QStringLiteral("cbBitRat2"), 1);
  CheckOffHook = global.readBool(s, QStringLiteral("CheckOffHook"), false);
  CheckAutoConfig = global.readBool(s, QStringLiteral("CheckAutoConfig"), true);
  CheckAutoRec = global.readBool(s, QStringLiteral("CheckAutoRec"), false);
  CheckOffRing = global.readBool(s, QStringLiteral("CheckOffRing"), false);
  CheckOffTom = global.readBool(s, QStringLiteral("CheckOffTom"), true);
  CheckOffDial = global.readBool(s, QStringLiteral("CheckOffDial"), true);
  SpinPause = global.readInteger(s, QStringLiteral("SpinPause"), 5);
  SpinStop = global.readInteger(s, QStringLiteral("SpinStop"), 120);
  SpinMin = global.readInteger(s, QStringLiteral("SpinMin"), 15);
  // Only the earlier windows read these keys; the others keep the member defaults.
  if (earlierDesign) {
    Spectrum1 = global.readBool(s, QStringLiteral("Spectrum1"), true);
    Spectrum2 = global.readBool(s, QStringLiteral("Spectrum2"), true);
    PEuropeu1 = global.readBool(s, QStringLiteral("PEuropeu1"), false);
    PEuropeu2 = global.readBool(s, QStringLiteral("PEuropeu2"), false);
    readAmplifier(global, 1, &Amplificador1, &TrackBarAmp1);
    readAmplifier(global, 2, &Amplificador2, &TrackBarAmp2);
    OffHook1 = global.readInteger(s, QStringLiteral("OffHook1"), -55);
    OffHook2 = global.readInteger(s, QStringLiteral("OffHook2"), -55);
    // A stored off-hook level at voice level would take every call for a hum.
    if (OffHook1 >= -29) OffHook1 = -55;
    if (OffHook2 >= -29) OffHook2 = -55;
  }
}

// Reads from the pair's section; a missing position gives 2, and the position is bounded to 1..25,
// so 0 gives 1 and 40 gives 25.
void LinePairSettings::readAmplifier(const SettingsFile& global, int line, bool* on, int* position) const {
  const QString n = QString::number(line);
  *on = global.readBool(section, QStringLiteral("Amplificador") + n, false);
  *position = global.readInteger(section, QStringLiteral("TrackBarAmp") + n, 2);
  if (*position < 1) *position = 1;
  if (*position > 25) *position = 25;
}

bool LinePairSettings::prepareFolders() {
  // Blank or space-only names are replaced, so a line folder is never named "Linha1()".
  if (LineName1.trimmed().isEmpty()) LineName1 = defaultLineName(1);
  if (LineName2.trimmed().isEmpty()) LineName2 = defaultLineName(2);
  EditPasta = withSlash(EditPasta);
  // The second folder is attempted only when the first one was made.
  return OwnerOnly::makeFolder(lineFolder(1)) && OwnerOnly::makeFolder(lineFolder(2));
}

LinePairSettings::SaveResult LinePairSettings::save(const SettingsFile& config, const SettingsFile& global) {
  // Nothing is written before the folders are known to be there.
  if (!prepareFolders()) return SaveResult::FolderFailed;

  // Writes go through the files the transactions hand out; when either transaction is not ready,
  // nothing is written.
  SettingsTransaction c(config);
  SettingsTransaction g(global);
  if (!c.ready() || !g.ready()) return SaveResult::WriteFailed;
  const SettingsFile& cf = c.file();
  const SettingsFile& gf = g.file();
  const QString& s = section;
  // Each helper writes first and only then ANDs with ok, so one failed key does not skip the later
  // writes; every key is attempted and any failure is remembered.
  bool ok = true;
  auto str = [&ok, &s](const SettingsFile& f, const char* key, const QString& v) {
    ok = f.writeString(s, QLatin1String(key), v) && ok;
  };
  auto num = [&ok, &s](const SettingsFile& f, const char* key, int v) {
    ok = f.writeInteger(s, QLatin1String(key), v) && ok;
  };
  auto flag = [&ok, &s](const SettingsFile& f, const char* key, bool v) {
    ok = f.writeBool(s, QLatin1String(key), v) && ok;
  };

  str(cf, "DeviceName", DeviceName);
  num(cf, "DeviceID", DeviceID);
  num(cf, "SelectIndexDevice", SelectIndexDevice);
  num(cf, "SelectIndexSource", SelectIndexSource);
  // Stored as index plus one to match adapterIndexFromQtdLinha: adapter index 2 stores 3.
  num(cf, "QTDLinha", CBTipoAdp + 1);

  num(gf, "BufferRecord", BufferRecord);
  str(gf, "LineName1", LineName1);
  str(gf, "LineName2", LineName2);
  num(gf, "Volume", Volume);
  // The earlier windows keep only QTDLinha for their line count.
  if (!earlierDesign) num(gf, "CBTipoAdp", CBTipoAdp);
  flag(gf, "CheckTexto", CheckTexto);
  flag(gf, "AutoVolume", AutoVolume);
  flag(gf, "CheckOffHook", CheckOffHook);
  flag(gf, "CheckAutoConfig", CheckAutoConfig);
  // An unparsable box is stored as its default: an empty LocalPort1 with firstLine 1 stores 3821.
  num(gf, "LocalPort1", portOf(LocalPort1, defaultLocalPort(1)));
  num(gf, "LocalPort2", portOf(LocalPort2, defaultLocalPort(2)));
  num(gf, "RemotePort1", portOf(RemotePort1, defaultRemotePort(1)));
  num(gf, "RemotePort2", portOf(RemotePort2, defaultRemotePort(2)));
  // Key names differ from the field names; read() does not read these keys.
  flag(gf, "TCP/IP_L1", TcpIp1);
  flag(gf, "TCP/IP_L2", TcpIp2);

  flag(gf, "chkSameIP1", chkSameIP1);
  flag(gf, "chkSameIP2", chkSameIP2);
  num(gf, "cbBitRat1", cbBitRat1);
  num(gf, "cbBitRat2", cbBitRat2);
  // Written straight to the "GLOBAL" section, since the helpers always use the pair's section.
  ok = gf.writeString(kGlobal, QStringLiteral("DDDLocal"), DDDLocal) && ok;
  flag(gf, "CheckAutoRec", CheckAutoRec);
  flag(gf, "CheckOffRing", CheckOffRing);
  flag(gf, "CheckOffTom", CheckOffTom);
  flag(gf, "CheckOffDial", CheckOffDial);
  num(gf, "SpinPause", SpinPause);
  num(gf, "SpinStop", SpinStop);
  num(gf, "SpinMin", SpinMin);
  flag(gf, "chkTipoL1", chkTipoL1);
  flag(gf, "chkTipoL2", chkTipoL2);
  // Written on every save, though read() does not read them.
  num(gf, "TOP", Top);
  num(gf, "LEFT", Left);
  // The two layouts write disjoint key sets: ring limits for the newer windows, spectrum,
  // European, amplifier and off-hook keys for the earlier ones.
  if (!earlierDesign) {
    num(gf, "SpinLimiteRing1", SpinLimiteRing1);
    num(gf, "SpinLimiteRing2", SpinLimiteRing2);
  } else {
    flag(gf, "Spectrum1", Spectrum1);
    flag(gf, "Spectrum2", Spectrum2);
    flag(gf, "PEuropeu1", PEuropeu1);
    flag(gf, "PEuropeu2", PEuropeu2);
    flag(gf, "Amplificador1", Amplificador1);
    flag(gf, "Amplificador2", Amplificador2);
    num(gf, "TrackBarAmp1", TrackBarAmp1);
    num(gf, "TrackBarAmp2", TrackBarAmp2);
    num(gf, "OffHook1", OffHook1);
    num(gf, "OffHook2", OffHook2);
  }

  str(gf, "EditPasta", EditPasta);
  flag(gf, "chkPermiteReceive1", chkPermiteReceive1);
  flag(gf, "chkPermiteReceive2", chkPermiteReceive2);
  flag(gf, "chkSendDTMF", chkSendDTMF);
  flag(gf, "chkSendFormatado", chkSendFormatado);
  flag(gf, "chkIndexPhone", chkIndexPhone);
  flag(gf, "chkRing", chkRing);
  flag(gf, "chkNumeroDiscado", chkNumeroDiscado);
  flag(gf, "chkNameFile", chkNameFile);

  // Commits happen only when every write succeeded, config first; if the config commit fails, the
  // global one is not attempted.
  if (!ok || !c.commit() || !g.commit()) return SaveResult::WriteFailed;
  return SaveResult::Saved;
}
