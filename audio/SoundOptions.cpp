/*
 * Keeps the state of a sound-options form over a Mixer: the recordable inputs, the wave-in
 * destinations of the chosen input's mixer, that destination's sources and the mixer's on/off
 * switches, each list with its chosen index. create fills the input lists and calls
 * cbALLDriverChange, which picks the mixer and lists destinations; cbDestinoChange lists sources;
 * ComboListChange, TrackLBChange and Check2Click set volumes and selection; btBustClick gathers
 * switches. The busy flag keeps these handlers from re-entering each other while one of them sets
 * the mixer.
 */
#include "audio/SoundOptions.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace {
// Slider percent to mixer value: 50 gives 32750.
constexpr int kVolumeStep = 655;  // 100 -> 65500
}

SoundOptions::SoundOptions(Mixer* mixer, int osLevel) : m_mixer(mixer), m_osLevel(osLevel) {}

void SoundOptions::create(const QList<AudioDeviceInfo>& waveInputs) {
  DeviceIndex = -1;
  m_mixerIndex = -1;
  m_destination = -1;
  cbALLDriver.clear();
  cbALLDriverMixer.clear();
  cbALLDriverProduct.clear();
  QStringList products, cards;
  // Each device is made current to read its product name, so the last one is left current.
  for (int i = 0; i < m_mixer->deviceCount(); ++i) {
    m_mixer->setCurrentDevice(i);
    products << m_mixer->productName();
    cards << m_mixer->cardName(i);
  }
  // The list is of inputs the capture can open, so that a chosen card is
  // also the one recorded; its mixer is the one it names, or, for an input
  // whose mixer is unknown, the mixer of the same name. An input without a
  // mixer is listed too: it records, only its volume cannot be set.
  for (const AudioDeviceInfo& d : waveInputs) {
    if (!d.canRecord) continue;
    // An input names its mixer by card; only an input with no card is matched by product name, so
    // a card that is not found leaves it without a mixer.
    int mixer = d.mixerCard.isEmpty() ? -1 : int(cards.indexOf(d.mixerCard));
    if (mixer < 0 && d.mixerCard.isEmpty())
      for (int i = 0; i < products.size() && mixer < 0; ++i)
        if (products[i].trimmed() == d.name.trimmed()) mixer = i;
    // cbALLDriver, cbALLDriverMixer and cbALLDriverProduct stay parallel: one index, one input.
    cbALLDriver << d.name;
    cbALLDriverMixer << mixer;
    cbALLDriverProduct << (mixer >= 0 ? products[mixer] : QString());
  }
  // Entry 0 is the default driver; inputs with exactly one channel are left out.
  ListBox3 = QStringList{QStringLiteral("Driver padrão (0)")};
  for (const AudioDeviceInfo& d : waveInputs)
    if (d.maxChannels != 1) ListBox3 << d.name;
  cbALLDriverChange();
}

// The flag is shared, so every copy of the returned function shows only the first text.
std::function<void(const QString&)> SoundOptions::onlyOnce(std::function<void(const QString&)> show) {
  auto shown = std::make_shared<bool>(false);
  return [shown, show = std::move(show)](const QString& text) {
    if (!std::exchange(*shown, true)) show(text);
  };
}

// The trimmed name is checked against every input before any product, so a name match wins; empty
// or unmatched gives -1.
int SoundOptions::storedDevice(const QString& name) const {
  const QString wanted = name.trimmed();
  if (wanted.isEmpty()) return -1;
  for (int i = 0; i < cbALLDriver.size(); ++i)
    if (cbALLDriver[i].trimmed() == wanted) return i;
  for (int i = 0; i < cbALLDriverProduct.size(); ++i)
    if (cbALLDriverProduct[i].trimmed() == wanted) return i;
  return -1;
}

int SoundOptions::destinationNumber() const {
  return cbDestinoIndex >= 0 && cbDestinoIndex < ListWavIn.size() ? ListWavIn[cbDestinoIndex] : -1;
}

void SoundOptions::cbALLDriverChange() {
  CheckBuster.clear();
  CheckBusterChecked.clear();
  ListBoxA.clear();
  ListBoxB.clear();
  ListBoxC.clear();
  Check2.clear();
  Check2Index = -1;
  rememberedSource = -1;
  const bool chosen = cbALLDriverIndex >= 0 && cbALLDriverIndex < cbALLDriver.size();
  // An input without a mixer leaves nothing of the previous card to set.
  const int mixer = chosen ? cbALLDriverMixer.value(cbALLDriverIndex, -1) : -1;
  // -1 when the input has no mixer or its mixer cannot be made current.
  m_mixerIndex = mixer >= 0 && m_mixer->setCurrentDevice(mixer) ? mixer : -1;
  const QString name = chosen ? cbALLDriver.value(cbALLDriverIndex).trimmed() : QString();
  const QString product = m_mixerIndex >= 0 ? cbALLDriverProduct.value(cbALLDriverIndex) : QString();
  DeviceIndex = -1;
  // DeviceIndex stays -1 for an input left out of ListBox3.
  if (chosen)
    for (int i = 0; i < ListBox3.size(); ++i)
      if (ListBox3[i].trimmed() == name) {
        DeviceIndex = i;
        break;
      }
  cbDestino.clear();
  ListWavIn.clear();
  cbDestinoIndex = -1;
  if (m_mixer->deviceCount() == 0) {
    eventsOff = true;
    // Only a machine with nothing to record from is told.
    if (cbALLDriver.isEmpty() && showError) showError(QStringLiteral("Não há mixer presente no seu sistema !"));
  } else if (m_mixerIndex >= 0 || !chosen) {  // none chosen: the mixer's current device, as at creation
    const QList<MixerDestination> destinations = m_mixer->destinations();
    for (int d = 0; d < destinations.size(); ++d) {
      // ListWavIn maps each cbDestino entry to its mixer destination number.
      if (destinations[d].componentType == kComponentWaveIn) {
        ListWavIn << d;
        cbDestino << destinations[d].name;
      } else {
        // Any destination of another type rebuilds the switch list, which covers all destinations.
        btBustClick();
      }
    }
    if (!cbDestino.isEmpty()) {
      cbDestinoIndex = 0;
      cbDestinoChange();
    }
  }
  if (chosen && m_mixerIndex < 0) {
    ComboList.clear();
    ComboListIndex = -1;
    ListBox1.clear();
  }
  // The codec is known by its card's name; the input's name may not say it.
  ComboListVisible = !name.toUpper().contains(QLatin1String("USB AUDIO CODEC")) &&
                     !product.toUpper().contains(QLatin1String("USB AUDIO CODEC"));
}

void SoundOptions::cbDestinoChange() {
  const int dest = destinationNumber();
  if (dest < 0) return;
  const QList<MixerDestination> destinations = m_mixer->destinations();
  if (dest >= destinations.size()) return;
  const MixerDestination& d = destinations[dest];
  ComboList = QStringList{d.name};
  for (const MixerConnection& c : d.connections) ComboList << c.name;
  Check2.clear();
  ListBox1.clear();
  // Entry 0 is the destination itself and entry i is connection i - 1, so -1 reaches the
  // destination's own line.
  for (int i = 0; i < ComboList.size(); ++i) {
    MixerVolume v;
    Check2 << (m_mixer->getVolume(dest, i - 1, &v) && v.selectValue != 0);
    ListBox1 << QString::number(i);
  }
  m_destination = cbDestinoIndex;
  ComboListIndex = 0;
  ComboListChange();
}

void SoundOptions::ComboListChange() {
  const int dest = destinationNumber();
  // While busy, TrackLBChange returns at once.
  if (ComboListIndex < 0 || dest < 0 || busy) return;
  busy = true;
  Check2Index = ComboListIndex;
  const int connection = ComboListIndex - 1;
  MixerVolume v;
  if (m_mixer->getVolume(dest, connection, &v)) {
    selectMode = v.selectMode;
    const QString text = selectModeText(v.selectMode);
    if (!text.isEmpty()) chkSelectCaption = text;
  }
  btBustClick();
  // The chosen entry is remembered when it has an enabled volume; otherwise rememberedSource keeps
  // its earlier value.
  if (m_mixer->getVolume(dest, connection, &v) && v.hasVolume && !v.volumeDisabled) rememberedSource = ComboListIndex;
  // With four entries and 2 chosen, select mode 1 sets Check2 to off, off, on, off; any other mode
  // turns on every entry but 2 and the remembered one; each entry then gets TrackLB's volume.
  if (m_osLevel < 6 && AutoConfigMixer && !Check2.isEmpty()) {
    if (selectMode == 1) {
      std::fill(Check2.begin(), Check2.end(), false);
      Check2[ComboListIndex] = true;
      TrackLBChange();  // still busy: the loop below sets the volumes
    } else {
      std::fill(Check2.begin(), Check2.end(), true);
      Check2[ComboListIndex] = false;
      if (rememberedSource >= 0 && rememberedSource < Check2.size()) Check2[rememberedSource] = false;
    }
    for (int i = 0; i < Check2.size(); ++i)
      m_mixer->setVolume(dest, i - 1, TrackLB * kVolumeStep, TrackLB * kVolumeStep, Check2[i] ? 1 : 0);
    // -1 when nothing was remembered, which makes TrackLBChange return.
    Check2Index = rememberedSource;
  }
  busy = false;
}

void SoundOptions::TrackLBChange() {
  const int dest = destinationNumber();
  if (busy || Check2Index < 0 || Check2Index >= Check2.size() || dest < 0) return;
  // The mixer's current device may have moved since, as create walks them all.
  if (m_mixerIndex >= 0) m_mixer->setCurrentDevice(m_mixerIndex);
  busy = true;
  // TrackLB 150 writes 100, shows "100%" and sets 65500.
  const int volume = std::clamp(TrackLB, 0, 100);
  lbVol = QString::number(volume) + QLatin1Char('%');
  const int select = m_osLevel <= 5 && Check2[Check2Index] ? 1 : 0;
  m_mixer->setVolume(dest, Check2Index - 1, volume * kVolumeStep, volume * kVolumeStep, select);
  if (m_osLevel <= 5 && !CheckBuster.isEmpty() && CheckBuster2)
    for (int i = 0; i < CheckBuster.size(); ++i) CheckBusterClick(i);
  busy = false;
}

void SoundOptions::btBustClick() {
  struct Switch {
    int destination, connection, control;
  };
  // Sorted by name; the first switch of a name stays.
  std::map<QString, Switch> found;
  const QList<MixerDestination> destinations = m_mixer->destinations();
  for (int d = 0; d < destinations.size(); ++d) {
    // Connection -1 stands for the destination's own controls.
    auto take = [&](const QList<MixerControl>& controls, int connection) {
      for (int c = 0; c < controls.size(); ++c)
        if (controls[c].type == MixerControlType::OnOff) found.try_emplace(controls[c].name, Switch{d, connection, c});
    };
    take(destinations[d].controls, -1);
    for (int k = 0; k < destinations[d].connections.size(); ++k) take(destinations[d].connections[k].controls, k);
  }
  CheckBuster.clear();
  CheckBusterChecked.clear();
  ListBoxA.clear();
  ListBoxB.clear();
  ListBoxC.clear();
  for (const auto& [name, s] : found) {
    // Numbered from 1 in name order, two spaces before the name.
    CheckBuster << QStringLiteral("%1  %2").arg(CheckBuster.size() + 1).arg(name);
    // Every switch starts unchecked, so applying them all with CheckBuster2 writes 0 to each.
    CheckBusterChecked << false;
    ListBoxA << s.destination;
    ListBoxB << s.connection;
    ListBoxC << s.control;
  }
  if (!CheckBuster.isEmpty() && CheckBuster2)
    for (int i = 0; i < CheckBuster.size(); ++i) CheckBusterClick(i);
}

void SoundOptions::CheckBusterClick(int position) {
  if (position < 0 || position >= CheckBuster.size()) return;
  // A switch that cannot be set is left as it is.
  m_mixer->setControlValue(ListBoxA[position], ListBoxB[position], ListBoxC[position],
                           CheckBusterChecked[position] ? 1 : 0);
}

void SoundOptions::Check2Click(int position, bool checked) {
  if (!AutoConfigMixer || position < 0 || position >= Check2.size()) return;
  Check2[position] = checked;
  Check2Index = position;
  // Entry 0 is written only once, by the call at the end.
  if (position > 0) TrackLBChange();
  // With the select caption only the clicked entry stays on.
  if (chkSelectCaption == QLatin1String("Selecionar")) {
    std::fill(Check2.begin(), Check2.end(), false);
    Check2[position] = true;
  }
  chkSelectChecked = Check2[position];
  // ListBox1Click: the source list follows.
  ComboListIndex = ListBox1.value(position).toInt();
  TrackLBChange();
}
