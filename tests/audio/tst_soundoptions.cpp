/*
 * Tests SoundOptions, which lists recording inputs, ties each one to a mixer device and drives
 * that mixer's sources, volume and on/off switches. Each test builds a FakeMixer tree of devices,
 * destinations, connections and controls, gives SoundOptions a list of AudioDeviceInfo inputs
 * through create(), and then sets the public fields a dialog would set before calling the matching
 * change handler. The assertions read the lists and captions SoundOptions fills in, and the volume
 * and control calls the fake records. The fake is shared by reference, so tests clear its call
 * logs before the step they measure.
 */
#include <QtTest>

#include "audio/SoundOptions.h"
#include "tests/common/TestBase.h"

using namespace Qt::StringLiterals;

namespace {
// Builds a MixerControl by aggregate initialisation in the field order type, id, name.
MixerControl control(MixerControlType type, int id, const QString& name) { return {type, id, name}; }

// A sound card with speakers and a recording input, and a USB codec.
FakeMixer twoCards() {
  FakeMixer m;
  // The speakers destination holds one connection with a volume, a mute and an on/off switch, plus
  // its own master volume and mute.
  MixerDestination speakers{kComponentSpeakers,
                            QStringLiteral("Alto-falantes"),
                            {{QStringLiteral("Microfone"),
                              {control(MixerControlType::Volume, 0, QStringLiteral("Volume")),
                               control(MixerControlType::Mute, 1, QStringLiteral("Mudo")),
                               control(MixerControlType::OnOff, 2, QStringLiteral("Microphone Boost"))}}},
                            {control(MixerControlType::Volume, 0, QStringLiteral("Master")),
                             control(MixerControlType::Mute, 1, QStringLiteral("Master Mute"))}};
  // The recording destination holds three sources and one on/off switch of its own, AGC. With it,
  // device 0 carries an on/off switch both at destination level and at connection level.
  MixerDestination recording{
      kComponentWaveIn,
      QStringLiteral("Gravação"),
      {{QStringLiteral("Microfone"),
        {control(MixerControlType::Volume, 0, QStringLiteral("Volume")),
         control(MixerControlType::OnOff, 1, QStringLiteral("Microphone Boost"))}},
       {QStringLiteral("Line In"), {control(MixerControlType::Volume, 0, QStringLiteral("Volume"))}},
       {QStringLiteral("Mixagem estéreo"), {control(MixerControlType::Volume, 0, QStringLiteral("Volume"))}}},
      {control(MixerControlType::OnOff, 0, QStringLiteral("AGC"))}};
  // Device 0, with speakers at destination index 0 and recording at index 1, which is the
  // destination the tests expect volume calls to reach.
  m.devices.append({QStringLiteral("Realtek HD Audio"), {speakers, recording}});
  MixerDestination usb{kComponentWaveIn,
                       QStringLiteral("Gravação"),
                       {{QStringLiteral("Mic"), {control(MixerControlType::Volume, 0, QStringLiteral("Volume"))}}},
                       {}};
  // The mixer name ends in a blank that the matching input in kInputs lacks. captureNumbering
  // still expects the two to be paired.
  m.devices.append({QStringLiteral("USB Audio CODEC "), {usb}});
  return m;
}

// Fields are name, whether it can record, and channel count: one stereo input and one mono input.
const QList<AudioDeviceInfo> kInputs{{QStringLiteral("Realtek HD Audio"), true, 2},
                                     {QStringLiteral("USB Audio CODEC"), true, 1}};

// Cards whose inputs the sound server names otherwise than their mixers.
FakeMixer namedCards() {
  // Builds a recording destination with one volume-only connection for each source name and no
  // controls of its own.
  auto recording = [](const QStringList& sources) {
    MixerDestination d{kComponentWaveIn, QStringLiteral("Gravação"), {}, {}};
    for (const QString& s : sources) d.connections.append({s, {control(MixerControlType::Volume, 0, u"Volume"_s)}});
    return d;
  };
  FakeMixer m;
  // The third field is the card, such as "hw:0", which inputs in cardInputs refer to. "Placa B"
  // has no card, so it can only be matched by name.
  m.devices.append({u"HDA Intel PCH"_s, {recording({u"Mic"_s, u"Line"_s})}, u"hw:0"_s});
  m.devices.append({u"USB Audio CODEC "_s, {recording({u"Mic"_s})}, u"hw:1"_s});
  m.devices.append({u"Placa B"_s, {recording({u"Mic"_s})}, QString()});
  return m;
}

QList<AudioDeviceInfo> cardInputs() {
  // Builds an input with a card reference. canRecord defaults to true.
  auto input = [](const QString& name, int channels, const QString& card, bool canRecord = true) {
    AudioDeviceInfo d{name, canRecord, channels};
    d.mixerCard = card;
    return d;
  };
  // Six inputs: two on hw:0, of which the digital one cannot record, one on hw:1 under a name
  // unlike its mixer's, a pipe with no card, "Placa B" with no card, and one on hw:9, which no
  // mixer has.
  return {input(u"Áudio interno Estéreo analógico"_s, 2, u"hw:0"_s),
          input(u"Áudio interno Estéreo digital"_s, 2, u"hw:0"_s, false),
          input(u"PCM2902 Audio Codec Estéreo analógico"_s, 2, u"hw:1"_s),
          input(u"Unix FIFO source /tmp/linha.fifo"_s, 1, QString()),
          input(u"Placa B"_s, 2, QString()),
          input(u"Placa de outro mixer"_s, 2, u"hw:9"_s)};
}

// A mixer reading with a volume and the given selectMode. The tests install it as the fake's
// answer for every destination and connection.
MixerVolume reading(int selectMode) {
  MixerVolume v;
  v.hasVolume = true;
  v.selectMode = selectMode;
  return v;
}
}  // namespace

class TstSoundOptions : public QObject {
  Q_OBJECT
 private slots:
  // The volume position goes to both channels as position x 655; the select
  // or mute value is the source's check mark up to Windows XP, 0 after.
  void volumeMapping_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("osLevel");
    QTest::addColumn<int>("selectMode");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("selectValue");
    // Sent values are position × 655: 3 → 1965, 10 → 6550, 100 → 65500, 50 → 32750. At osLevel 6
    // the select value is always 0. At osLevel 5 it is 1 in single-select mode and 0 in mute mode.
    QTest::newRow("0") << 0 << 6 << 0 << 0 << 0;
    QTest::newRow("3, the least of lines 1-2") << 3 << 6 << 0 << 1965 << 0;
    QTest::newRow("10, the first value") << 10 << 6 << 0 << 6550 << 0;
    QTest::newRow("100") << 100 << 6 << 1 << 65500 << 0;
    QTest::newRow("XP, single select: chosen source checked") << 50 << 5 << 1 << 32750 << 1;
    QTest::newRow("XP, mute switches: chosen source unmuted") << 50 << 5 << 0 << 32750 << 0;
  }
  void volumeMapping() {
    QFETCH(int, position);
    QFETCH(int, osLevel);
    QFETCH(int, selectMode);
    QFETCH(int, sent);
    QFETCH(int, selectValue);
    FakeMixer mixer = twoCards();
    mixer.reading = [selectMode](int, int) { return reading(selectMode); };
    SoundOptions o(&mixer, osLevel);
    o.create(kInputs);
    o.cbALLDriverIndex = 0;
    o.cbALLDriverChange();
    // The source list starts with the destination's own name, followed by its connections in
    // order. ListBox1 numbers those entries from 0.
    QCOMPARE(o.ComboList, (QStringList{QStringLiteral("Gravação"), QStringLiteral("Microfone"),
                                       QStringLiteral("Line In"), QStringLiteral("Mixagem estéreo")}));
    QCOMPARE(o.ListBox1,
             (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // List index 2 is connection 1, because index 0 stands for the destination itself.
    o.ComboListIndex = 2;  // Line In
    o.ComboListChange();
    // The check box caption follows the select mode in the reading.
    QCOMPARE(o.chkSelectCaption, selectMode == 1 ? QStringLiteral("Selecionar") : QStringLiteral("Sem áudio"));
    // Discards the calls made while choosing the device and source, so only the slider's call is
    // counted.
    mixer.volumeCalls.clear();
    o.TrackLB = position;
    o.TrackLBChange();
    QCOMPARE(o.lbVol, QString::number(position) + QLatin1Char('%'));
    QCOMPARE(mixer.volumeCalls.size(), 1);
    const FakeMixer::VolumeCall& c = mixer.volumeCalls[0];
    // Destination 1 is the recording destination of device 0.
    QCOMPARE(c.destination, 1);
    QCOMPARE(c.connection, 1);  // position 2: connection 1
    QCOMPARE(c.left, sent);
    QCOMPARE(c.right, sent);
    QCOMPARE(c.selectValue, selectValue);
  }

  // Up to Windows XP choosing a source sets every source of the input: the
  // chosen one unmuted, the others muted.
  void xpMuteModeSetsEverySource() {
    FakeMixer mixer = twoCards();
    // osLevel 5 puts SoundOptions in the Windows XP behaviour.
    SoundOptions o(&mixer, 5);
    o.create(kInputs);
    o.cbALLDriverIndex = 0;
    o.cbALLDriverChange();
    mixer.volumeCalls.clear();
    // Index 1 chooses Microfone, which is connection 0.
    o.ComboListIndex = 1;
    o.ComboListChange();
    // One call for each list entry: the destination itself, as connection -1, and its three
    // connections.
    QCOMPARE(mixer.volumeCalls.size(), 4);
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(mixer.volumeCalls[i].connection, i - 1);
      // 6550 is 10 × 655, the same value the first-value row of volumeMapping sends.
      QCOMPARE(mixer.volumeCalls[i].left, 6550);
      // Only the chosen connection, call index 1, is sent 0. The rest are sent 1.
      QCOMPARE(mixer.volumeCalls[i].selectValue, i == 1 ? 0 : 1);
    }
    // Check2 is true exactly where 1 was sent.
    QCOMPARE(o.Check2, (QList<bool>{true, false, true, true}));
  }

  // Choosing a device switches off every on/off switch of that mixer, each
  // name once, and nothing else; never a mute.
  void switchesGoOffOnDeviceChoice_data() {
    QTest::addColumn<bool>("autoOff");
    QTest::addColumn<int>("osLevel");
    QTest::newRow("ticked, Vista and later") << true << 6;
    QTest::newRow("ticked, XP") << true << 5;
    QTest::newRow("not ticked") << false << 6;
  }
  void switchesGoOffOnDeviceChoice() {
    QFETCH(bool, autoOff);
    QFETCH(int, osLevel);
    FakeMixer mixer = twoCards();
    SoundOptions o(&mixer, osLevel);
    // CheckBuster2 is set before create(), so the device choice below sees it.
    o.CheckBuster2 = autoOff;
    o.create(kInputs);
    o.cbALLDriverIndex = 0;
    o.cbALLDriverChange();
    // Microphone Boost appears in both destinations of device 0 but is listed once.
    QCOMPARE(o.CheckBuster, (QStringList{QStringLiteral("1  AGC"), QStringLiteral("2  Microphone Boost")}));
    QCOMPARE(o.CheckBusterChecked, (QList<bool>{false, false}));
    // ListBoxA, ListBoxB and ListBoxC give the destination, the connection (-1 for a destination's
    // own control) and the control index of each listed switch. AGC is destination 1, connection
    // -1, control 0. Microphone Boost is destination 0, connection 0, control 2.
    QCOMPARE(o.ListBoxA, (QList<int>{1, 0}));
    QCOMPARE(o.ListBoxB, (QList<int>{-1, 0}));
    QCOMPARE(o.ListBoxC, (QList<int>{0, 2}));
    QSet<QString> touched;
    // Every recorded control call must write 0 to an on/off control. The set of names touched must
    // cover both switches when the option is ticked, and be empty otherwise.
    for (const FakeMixer::ControlCall& c : mixer.controlCalls) {
      QCOMPARE(c.value, 0);
      // Resolves the call back to the fake's tree: a negative connection addresses the
      // destination's own controls.
      const MixerDestination& d = mixer.devices[c.device].destinations[c.destination];
      const MixerControl& k =
          c.connection < 0 ? d.controls[c.control] : d.connections[c.connection].controls[c.control];
      QCOMPARE(k.type, MixerControlType::OnOff);
      touched << k.name;
    }
    QCOMPARE(touched,
             autoOff ? (QSet<QString>{QStringLiteral("AGC"), QStringLiteral("Microphone Boost")}) : QSet<QString>{});
  }

  void captureNumbering_data() {
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("deviceIndex");
    QTest::addColumn<bool>("sourcesShown");
    QTest::newRow("stereo input") << 0 << 1 << true;
    QTest::newRow("mono input is not listed") << 1 << -1 << false;
    QTest::newRow("none chosen") << -1 << -1 << true;
  }
  void captureNumbering() {
    QFETCH(int, device);
    QFETCH(int, deviceIndex);
    QFETCH(bool, sourcesShown);
    FakeMixer mixer = twoCards();
    SoundOptions o(&mixer, 6);
    o.create(kInputs);
    // The input names are listed as kInputs gives them, without the mixer's trailing blank.
    // cbALLDriverMixer maps each entry to its mixer device.
    QCOMPARE(o.cbALLDriver, (QStringList{QStringLiteral("Realtek HD Audio"), QStringLiteral("USB Audio CODEC")}));
    QCOMPARE(o.cbALLDriverMixer, (QList<int>{0, 1}));
    // The capture numbering begins with the default driver at 0 and lists only stereo inputs, so
    // the mono USB input gets no number.
    QCOMPARE(o.ListBox3, (QStringList{QStringLiteral("Driver padrão (0)"), QStringLiteral("Realtek HD Audio")}));
    o.cbALLDriverIndex = device;
    o.cbALLDriverChange();
    // DeviceIndex is a position in ListBox3. Realtek is 1, while the mono input and "no choice"
    // (-1) both give -1.
    QCOMPARE(o.DeviceIndex, deviceIndex);
    QCOMPARE(o.ComboListVisible, sourcesShown);
  }

  // The list shows the inputs by the names the capture opens them with;
  // each input drives the mixer of its own card, found by the card and not
  // by a name, and an input without one leaves every mixer alone.
  void inputDrivesItsCardsMixer_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("mixer");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<int>("deviceIndex");
    QTest::addColumn<bool>("sourcesShown");
    // Each row gives: the entry in cbALLDriver, the mixer device expected, its source list, the
    // position in ListBox3, and whether the source list is visible. The PCM2902 input reaches
    // mixer 1 through hw:1 although the names differ. "Placa B" reaches mixer 2 by name. hw:9
    // matches no mixer but still has capture number 5.
    QTest::newRow("built-in card") << 0 << 0 << QStringList{u"Gravação"_s, u"Mic"_s, u"Line"_s} << 1 << true;
    QTest::newRow("USB codec under its model's name") << 1 << 1 << QStringList{u"Gravação"_s, u"Mic"_s} << 3 << false;
    QTest::newRow("pipe: no card") << 2 << -1 << QStringList{} << -1 << true;
    QTest::newRow("no card known, the mixer of its name")
        << 3 << 2 << QStringList{u"Gravação"_s, u"Mic"_s} << 4 << true;
    QTest::newRow("card without a mixer") << 4 << -1 << QStringList{} << 5 << true;
  }
  void inputDrivesItsCardsMixer() {
    QFETCH(int, entry);
    QFETCH(int, mixer);
    QFETCH(QStringList, sources);
    QFETCH(int, deviceIndex);
    QFETCH(bool, sourcesShown);
    FakeMixer m = namedCards();
    SoundOptions o(&m, 6);
    o.create(cardInputs());
    // The hw:0 digital input is left out of this list because it cannot record.
    QCOMPARE(o.cbALLDriver,
             (QStringList{u"Áudio interno Estéreo analógico"_s, u"PCM2902 Audio Codec Estéreo analógico"_s,
                          u"Unix FIFO source /tmp/linha.fifo"_s, u"Placa B"_s, u"Placa de outro mixer"_s}));
    // The capture numbering keeps every stereo input, as the system lists them.
    QCOMPARE(o.ListBox3, (QStringList{u"Driver padrão (0)"_s, u"Áudio interno Estéreo analógico"_s,
                                      u"Áudio interno Estéreo digital"_s, u"PCM2902 Audio Codec Estéreo analógico"_s,
                                      u"Placa B"_s, u"Placa de outro mixer"_s}));
    // Another card first: nothing of it may be set through the chosen input.
    o.cbALLDriverIndex = entry == 0 ? 3 : 0;
    // The first choice's calls are cleared below, so only the switch to the tested entry is
    // measured.
    o.cbALLDriverChange();
    m.volumeCalls.clear();
    m.controlCalls.clear();
    o.cbALLDriverIndex = entry;
    o.cbALLDriverChange();
    QCOMPARE(o.ComboList, sources);
    QCOMPARE(o.DeviceIndex, deviceIndex);
    QCOMPARE(o.ComboListVisible, sourcesShown);
    // 40 × 655 = 26200, the left value checked below.
    o.TrackLB = 40;
    o.TrackLBChange();
    // An input without a mixer must send no volume at all. Otherwise the fake's current device
    // must be the expected mixer, and every call must go to it.
    if (mixer < 0) {
      QVERIFY(m.volumeCalls.isEmpty());
    } else {
      QCOMPARE(m.currentDevice(), mixer);
      QVERIFY(!m.volumeCalls.isEmpty());
      for (const FakeMixer::VolumeCall& c : m.volumeCalls) QCOMPARE(c.device, mixer);
      QCOMPARE(m.volumeCalls.last().left, 26200);
    }
    // Any control call made by the switch must name the expected mixer.
    for (const FakeMixer::ControlCall& c : m.controlCalls) QCOMPARE(c.device, mixer);
  }

  // "DeviceName" of "Config.ini" as earlier versions wrote it (the card's
  // mixer name) and as it is written now (the input's name).
  void storedNames_data() {
    // storedDevice returns the cbALLDriver entry for a stored name, or -1.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("entry");
    QTest::newRow("input name") << u"PCM2902 Audio Codec Estéreo analógico"_s << 1;
    // The old card name "HDA Intel PCH" leads to entry 0 through its card hw:0. The padded USB
    // mixer name leads to the PCM2902 input on hw:1.
    QTest::newRow("earlier: card name") << u"HDA Intel PCH"_s << 0;
    QTest::newRow("earlier: 32 characters with blanks") << u"USB Audio CODEC "_s << 1;
    QTest::newRow("earlier: name of a card known by name") << u"Placa B"_s << 3;
    QTest::newRow("a card that is gone") << u"Placa removida"_s << -1;
    QTest::newRow("empty") << QString() << -1;
  }
  void storedNames() {
    QFETCH(QString, stored);
    QFETCH(int, entry);
    FakeMixer m = namedCards();
    SoundOptions o(&m, 6);
    o.create(cardInputs());
    QCOMPARE(o.storedDevice(stored), entry);
  }

  // Inputs are listed whether or not a mixer goes with them; the box comes
  // once for all three pairs, and only when there is nothing to record
  // from and no mixer.
  void noMixer_data() {
    QTest::addColumn<bool>("withInputs");
    QTest::addColumn<bool>("withMixer");
    QTest::addColumn<int>("boxes");
    QTest::newRow("neither input nor mixer") << false << false << 1;
    QTest::newRow("inputs without a mixer") << true << false << 0;
    QTest::newRow("a mixer without inputs") << false << true << 0;
  }
  void noMixer() {
    QFETCH(bool, withInputs);
    QFETCH(bool, withMixer);
    QFETCH(int, boxes);
    // A default FakeMixer has no devices, which stands for no mixer.
    FakeMixer mixer = withMixer ? twoCards() : FakeMixer();
    QStringList shown;
    // onlyOnce wraps the callback so that all three SoundOptions share one message box.
    const auto box = SoundOptions::onlyOnce([&shown](const QString& text) { shown << text; });
    const QList<AudioDeviceInfo> inputs = withInputs ? kInputs : QList<AudioDeviceInfo>();
    // Keeps all three instances alive until the count of boxes shown is checked.
    std::vector<std::unique_ptr<SoundOptions>> pairs;
    for (int pair = 0; pair < 3; ++pair) {
      pairs.push_back(std::make_unique<SoundOptions>(&mixer, 6));
      pairs.back()->showError = box;
      pairs.back()->create(inputs);
    }
    // Exactly one box appears, and only in the row with neither inputs nor a mixer.
    QCOMPARE(shown, QStringList(boxes, QStringLiteral("Não há mixer presente no seu sistema !")));
    SoundOptions& o = *pairs.front();
    QCOMPARE(o.cbALLDriver, withInputs ? (QStringList{u"Realtek HD Audio"_s, u"USB Audio CODEC"_s}) : QStringList());
    if (!withInputs) return;
    // Choosing an input records from it; its volume stays as it is.
    o.cbALLDriverIndex = 0;
    o.cbALLDriverChange();
    // Choosing an input adds no box.
    QCOMPARE(shown.size(), boxes);
    QVERIFY(!o.hasMixer());
    QCOMPARE(o.DeviceIndex, 1);
    QVERIFY(o.ComboList.isEmpty());
    o.TrackLB = 50;
    o.TrackLBChange();
    // With no mixer, moving the slider sends nothing.
    QVERIFY(mixer.volumeCalls.isEmpty());
  }

  // A click on a source in single-select mode leaves it the one checked.
  void checkClickInSelectMode() {
    FakeMixer mixer = twoCards();
    mixer.reading = [](int, int) { return reading(1); };
    SoundOptions o(&mixer, 5);
    o.create(kInputs);
    o.cbALLDriverIndex = 0;
    o.cbALLDriverChange();
    mixer.volumeCalls.clear();
    // A click that checks entry 3 in single-select mode.
    o.Check2Click(3, true);
    // Every other entry is cleared, leaving entry 3 the only one checked.
    QCOMPARE(o.Check2, (QList<bool>{false, false, false, true}));
    QVERIFY(o.chkSelectChecked);
    // The clicked entry also becomes the chosen source.
    QCOMPARE(o.ComboListIndex, 3);
    QVERIFY(!mixer.volumeCalls.isEmpty());
    // Entry 3 is connection 2, and it is sent 1, which means selected.
    QCOMPARE(mixer.volumeCalls.last().connection, 2);
    QCOMPARE(mixer.volumeCalls.last().selectValue, 1);
  }
};

FRUMENTO_TEST_MAIN(TstSoundOptions)
#include "tst_soundoptions.moc"
