/*
 * Puts sound-card mixers behind the Mixer interface of destinations, connections and controls.
 * FakeMixer records every set call and, on reading, gives back the last volume set for the same
 * place. AlsaMixer opens one ALSA mixer at a time in setCurrentDevice and sorts its simple
 * elements into a recording and a speaker destination held in Card; the other calls address them
 * by those indices and return false or nothing while no device is current. Volumes travel as
 * amplitudes 0..65535 and are converted into each element's range by toRange and fromRange,
 * cubically when the mixer is the sound server's.
 */
#include "audio/Mixer.h"

#include <alsa/asoundlib.h>
#include <pulse/volume.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// The numbers are MixerVolume's select modes; -1, neither, gives an empty text.
QString selectModeText(int selectMode) {
  if (selectMode == 1) return QStringLiteral("Selecionar");
  if (selectMode == 0) return QStringLiteral("Sem áudio");
  return QString();
}

// Fake --------------------------------------------------------------------

bool FakeMixer::setCurrentDevice(int index) {
  if (index < 0 || index >= devices.size()) return false;
  m_current = index;
  return true;
}

QString FakeMixer::productName() { return m_current >= 0 ? devices[m_current].productName.left(32) : QString(); }

QList<MixerDestination> FakeMixer::destinations() {
  return m_current >= 0 ? devices[m_current].destinations : QList<MixerDestination>();
}

bool FakeMixer::exists(int destination, int connection) const {
  if (m_current < 0 || destination < 0 || destination >= devices[m_current].destinations.size()) return false;
  return connection >= -1 && connection < devices[m_current].destinations[destination].connections.size();
}

// The reading callback, or a default of a volume in mute mode, gives the base; the newest matching
// setVolume call then overrides the levels and select value, while the select mode stays the
// base's.
bool FakeMixer::getVolume(int destination, int connection, MixerVolume* out) {
  if (!exists(destination, connection)) return false;
  if (reading) {
    *out = reading(destination, connection);
  } else {
    *out = MixerVolume();
    out->hasVolume = true;
    out->selectMode = 0;
  }
  // The last value set is what a reading gives back.
  for (auto it = volumeCalls.crbegin(); it != volumeCalls.crend(); ++it)
    if (it->device == m_current && it->destination == destination && it->connection == connection) {
      out->left = it->left;
      out->right = it->right;
      out->selectValue = it->selectValue;
      break;
    }
  return true;
}

bool FakeMixer::setVolume(int destination, int connection, int left, int right, int selectValue) {
  if (!exists(destination, connection)) return false;
  volumeCalls.append({m_current, destination, connection, left, right, selectValue});
  return true;
}

bool FakeMixer::setControlValue(int destination, int connection, int control, int value) {
  if (!exists(destination, connection)) return false;
  const MixerDestination& d = devices[m_current].destinations[destination];
  const QList<MixerControl>& controls = connection < 0 ? d.controls : d.connections[connection].controls;
  if (control < 0 || control >= controls.size()) return false;
  controlCalls.append({m_current, destination, connection, control, value});
  return true;
}

// ALSA ----------------------------------------------------------------------
//
// A card becomes two destinations: "Gravação" (the recording input) with
// the capture elements as its sources, and "Reprodução" (the speakers) with
// the playback elements. The master element of each ("Capture", "Master")
// stands for the destination itself. Only switch elements that boost or
// regulate the input (boost, automatic gain) are on/off switches: the
// mute switches of the outputs are never among them, so switching every
// on/off switch off cannot silence the card.

namespace {
bool isOnOffName(const QString& name) {
  // Case-insensitive substring match: "Mic Boost" and "Auto Gain Control" both count as on/off
  // switches.
  const QString n = name.toLower();
  return n.contains(QLatin1String("boost")) || n.contains(QLatin1String("auto gain")) ||
         n.contains(QLatin1String("agc"));
}

// The sound server's volume is cubic in amplitude (its percentage is the
// cube root of the amplitude); a card's range is taken as linear.
long toRange(int value, long min, long max, bool soundServer) {
  // Out-of-range values are clamped first. For a card with range 0..100, 32768 is amplitude 0.5
  // and maps to 50; the sound server's result is clamped to the element's range too.
  const double amplitude = std::clamp(value, 0, 65535) / 65535.0;
  if (soundServer) return std::clamp(long(pa_sw_volume_from_linear(amplitude)), min, max);
  return min + std::lround(double(max - min) * amplitude);
}

int fromRange(long value, long min, long max, bool soundServer) {
  // For the sound server, negative raw values count as 0 and amplitudes above full are capped at
  // 65535.
  if (soundServer)
    return int(std::lround(65535.0 * std::min(1.0, pa_sw_volume_to_linear(pa_volume_t(std::max(0L, value))))));
  // An empty range, as with an element without volume whose min and max stay 0, reads 0 instead of
  // dividing by zero; 25 in 0..100 reads 16384.
  if (max <= min) return 0;
  return int(std::lround(65535.0 * double(value - min) / double(max - min)));
}
}  // namespace

// Owns the open mixer handle and closes it on destruction; the element pointers in dest belong to
// that handle and are only valid while it stays open.
struct AlsaMixer::Card {
  snd_mixer_t* handle = nullptr;
  QString name;
  struct Source {
    snd_mixer_elem_t* elem = nullptr;
    bool capture = false;
  };
  // Per destination: the element of the destination itself (may be null),
  // the elements of its connections, and its on/off switches.
  struct Dest {
    Source self;
    std::vector<Source> connections;
    std::vector<snd_mixer_elem_t*> switches;
  };
  Dest dest[2];  // 0 recording, 1 speakers

  ~Card() {
    if (handle) snd_mixer_close(handle);
  }

  const Source* source(int destination, int connection) const {
    if (destination < 0 || destination > 1) return nullptr;
    const Dest& d = dest[destination];
    // -1 resolves only when the destination found its own element (Capture or Master); otherwise
    // nothing.
    if (connection == -1) return d.self.elem ? &d.self : nullptr;
    if (connection < 0 || connection >= int(d.connections.size())) return nullptr;
    return &d.connections[size_t(connection)];
  }
};

namespace {
QStringList cardNames() {
  QStringList out;
  int card = -1;
  while (snd_card_next(&card) == 0 && card >= 0) out << QStringLiteral("hw:%1").arg(card);
  return out;
}
}  // namespace

QString soundServerMixer(const QByteArray& input) {
  QByteArray quoted = input;
  // Backslashes are escaped before quotes, so the backslashes added for quotes are not doubled:
  // a"b becomes pulse:"a\"b".
  quoted.replace('\\', "\\\\").replace('"', "\\\"");
  return QStringLiteral("pulse:\"%1\"").arg(QString::fromUtf8(quoted));
}

bool isSoundServerMixer(const QString& name) {
  return name == QLatin1String("pulse") || name.startsWith(QLatin1String("pulse:"));
}

// Control devices are opened only to test that they open and are closed at once; empty names and
// names already listed are skipped.
QStringList AlsaMixer::available(const QStringList& wanted) {
  QStringList out = cardNames();
  for (const QString& name : wanted) {
    if (name.isEmpty() || out.contains(name)) continue;
    snd_ctl_t* ctl = nullptr;
    if (snd_ctl_open(&ctl, name.toLocal8Bit().constData(), 0) == 0) {
      snd_ctl_close(ctl);
      out << name;
    }
  }
  return out;
}

AlsaMixer::AlsaMixer(const QStringList& names) {
  for (const QString& n : names) m_names.append(n.toLocal8Bit());
  // Without names, each card present at construction is a device; the list is not refreshed later.
  if (names.isEmpty())
    for (const QString& n : cardNames()) m_names.append(n.toLocal8Bit());
}

AlsaMixer::~AlsaMixer() { close(); }

// Resets the current index too, so the next setCurrentDevice loads again instead of returning
// early.
void AlsaMixer::close() {
  delete m_card;
  m_card = nullptr;
  m_current = -1;
  m_soundServer = false;
}

int AlsaMixer::deviceCount() { return int(m_names.size()); }

bool AlsaMixer::setCurrentDevice(int index) {
  if (index < 0 || index >= m_names.size()) return false;
  if (index == m_current) return true;
  // The old card is closed before the new one loads, so a failure below leaves no current device;
  // the unique pointer closes a half-opened handle on each early return.
  close();
  auto card = std::make_unique<Card>();
  const QByteArray& device = m_names[index];
  if (snd_mixer_open(&card->handle, 0) < 0) return false;
  if (snd_mixer_attach(card->handle, device.constData()) < 0 ||
      snd_mixer_selem_register(card->handle, nullptr, nullptr) < 0 || snd_mixer_load(card->handle) < 0)
    return false;
  snd_ctl_t* ctl = nullptr;
  // The card's own name when the control interface gives one; otherwise the device string itself,
  // such as "pulse", serves as the product name.
  if (snd_ctl_open(&ctl, device.constData(), 0) == 0) {
    snd_ctl_card_info_t* info = nullptr;
    snd_ctl_card_info_alloca(&info);
    if (snd_ctl_card_info(ctl, info) == 0) card->name = QString::fromLocal8Bit(snd_ctl_card_info_get_name(info));
    snd_ctl_close(ctl);
  }
  if (card->name.isEmpty()) card->name = QString::fromLocal8Bit(device);
  for (snd_mixer_elem_t* e = snd_mixer_first_elem(card->handle); e; e = snd_mixer_elem_next(e)) {
    if (!snd_mixer_selem_is_active(e)) continue;
    const QString elemName = QString::fromLocal8Bit(snd_mixer_selem_get_name(e));
    const bool cvol = snd_mixer_selem_has_capture_volume(e);
    const bool pvol = snd_mixer_selem_has_playback_volume(e);
    const bool csw = snd_mixer_selem_has_capture_switch(e) || snd_mixer_selem_has_common_switch(e);
    const bool psw = snd_mixer_selem_has_playback_switch(e);
    // A pure switch named as boost or gain control goes to the on/off list: to recording when it
    // has a capture or common switch, else to the speakers. It never also becomes a connection.
    if (!cvol && !pvol && (csw || psw) && isOnOffName(elemName)) {
      card->dest[csw ? 0 : 1].switches.push_back(e);
      continue;
    }
    // An element with both capture and playback parts appears in both destinations. The first
    // element named Capture becomes the recording destination itself and any later one a
    // connection; Master works likewise below.
    if (cvol || snd_mixer_selem_has_capture_switch(e)) {
      if (elemName == QLatin1String("Capture") && !card->dest[0].self.elem)
        card->dest[0].self = {e, true};
      else
        card->dest[0].connections.push_back({e, true});
    }
    if (pvol || psw) {
      if (elemName == QLatin1String("Master") && !card->dest[1].self.elem)
        card->dest[1].self = {e, false};
      else
        card->dest[1].connections.push_back({e, false});
    }
  }
  m_card = card.release();
  m_current = index;
  m_soundServer = isSoundServerMixer(QString::fromLocal8Bit(device));
  return true;
}

QString AlsaMixer::productName() { return m_card ? m_card->name.left(32) : QString(); }

QString AlsaMixer::cardName(int index) const {
  return index >= 0 && index < m_names.size() ? QString::fromLocal8Bit(m_names[index]) : QString();
}

// Rebuilt from the card on each call; a control's id is its position in its list.
QList<MixerDestination> AlsaMixer::destinations() {
  QList<MixerDestination> out;
  if (!m_card) return out;
  auto controlsOf = [](const Card::Source& s) {
    QList<MixerControl> c;
    const QString name = QString::fromLocal8Bit(snd_mixer_selem_get_name(s.elem)).left(64);
    if (s.capture ? snd_mixer_selem_has_capture_volume(s.elem) : snd_mixer_selem_has_playback_volume(s.elem))
      c.append({MixerControlType::Volume, int(c.size()), name});
    if (s.capture ? snd_mixer_selem_has_capture_switch(s.elem) : snd_mixer_selem_has_playback_switch(s.elem))
      c.append({s.capture && snd_mixer_selem_has_capture_switch_exclusive(s.elem) ? MixerControlType::Select
                                                                                  : MixerControlType::Mute,
                int(c.size()), name});
    return c;
  };
  const QString names[2] = {QStringLiteral("Gravação"), QStringLiteral("Reprodução")};
  const int types[2] = {kComponentWaveIn, kComponentSpeakers};
  for (int d = 0; d < 2; ++d) {
    const Card::Dest& dest = m_card->dest[d];
    MixerDestination md;
    md.componentType = types[d];
    md.name = names[d];
    // Order matters: the destination's own volume and switch controls come first and its on/off
    // switches after them, which setControlValue uses to find a switch by position.
    if (dest.self.elem) md.controls = controlsOf(dest.self);
    for (snd_mixer_elem_t* e : dest.switches)
      md.controls.append({MixerControlType::OnOff, int(md.controls.size()),
                          QString::fromLocal8Bit(snd_mixer_selem_get_name(e)).left(64)});
    for (const Card::Source& s : dest.connections)
      md.connections.append({QString::fromLocal8Bit(snd_mixer_selem_get_name(s.elem)), controlsOf(s)});
    out.append(md);
  }
  return out;
}

bool AlsaMixer::getVolume(int destination, int connection, MixerVolume* out) {
  if (!m_card) return false;
  snd_mixer_handle_events(m_card->handle);
  const Card::Source* s = m_card->source(destination, connection);
  if (!s) return false;
  *out = MixerVolume();
  long min = 0, max = 0, l = 0, r = 0;
  snd_mixer_elem_t* e = s->elem;
  if (s->capture) {
    out->hasVolume = snd_mixer_selem_has_capture_volume(e);
    if (out->hasVolume) {
      snd_mixer_selem_get_capture_volume_range(e, &min, &max);
      snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &l);
      // A mono element reports its left channel as the right one too.
      snd_mixer_selem_get_capture_volume(
          e, snd_mixer_selem_is_capture_mono(e) ? SND_MIXER_SCHN_FRONT_LEFT : SND_MIXER_SCHN_FRONT_RIGHT, &r);
    }
    if (snd_mixer_selem_has_capture_switch(e)) {
      int on = 0;
      snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on);
      out->selectMode = snd_mixer_selem_has_capture_switch_exclusive(e) ? 1 : 0;
      // Select mode gives 1 when the source is selected; mute mode gives 1 when it is muted, that
      // is, when the switch is off.
      out->selectValue = out->selectMode == 1 ? on : !on;
    }
  } else {
    out->hasVolume = snd_mixer_selem_has_playback_volume(e);
    if (out->hasVolume) {
      snd_mixer_selem_get_playback_volume_range(e, &min, &max);
      snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &l);
      snd_mixer_selem_get_playback_volume(
          e, snd_mixer_selem_is_playback_mono(e) ? SND_MIXER_SCHN_FRONT_LEFT : SND_MIXER_SCHN_FRONT_RIGHT, &r);
    }
    if (snd_mixer_selem_has_playback_switch(e)) {
      int on = 0;
      snd_mixer_selem_get_playback_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on);
      out->selectMode = 0;
      // Playback switches are always in mute mode: 1 means muted.
      out->selectValue = !on;
    }
  }
  out->left = fromRange(l, min, max, m_soundServer);
  out->right = fromRange(r, min, max, m_soundServer);
  return true;
}

bool AlsaMixer::setVolume(int destination, int connection, int left, int right, int selectValue) {
  if (!m_card) return false;
  // ALSA writes only what differs from the values it last knew: a volume
  // someone else changed since would otherwise be left as they set it.
  snd_mixer_handle_events(m_card->handle);
  const Card::Source* s = m_card->source(destination, connection);
  if (!s) return false;
  snd_mixer_elem_t* e = s->elem;
  long min = 0, max = 0;
  bool ok = true;
  if (s->capture) {
    if (snd_mixer_selem_has_capture_volume(e)) {
      snd_mixer_selem_get_capture_volume_range(e, &min, &max);
      ok &=
          snd_mixer_selem_set_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, toRange(left, min, max, m_soundServer)) == 0;
      if (!snd_mixer_selem_is_capture_mono(e))
        ok &= snd_mixer_selem_set_capture_volume(e, SND_MIXER_SCHN_FRONT_RIGHT,
                                                 toRange(right, min, max, m_soundServer)) == 0;
    }
    if (snd_mixer_selem_has_capture_switch(e)) {
      const bool select = snd_mixer_selem_has_capture_switch_exclusive(e);
      // The inverse of getVolume: select mode switches on for a nonzero value, mute mode for zero.
      ok &= snd_mixer_selem_set_capture_switch_all(e, select ? selectValue != 0 : selectValue == 0) == 0;
    }
  } else {
    if (snd_mixer_selem_has_playback_volume(e)) {
      snd_mixer_selem_get_playback_volume_range(e, &min, &max);
      ok &= snd_mixer_selem_set_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, toRange(left, min, max, m_soundServer)) ==
            0;
      if (!snd_mixer_selem_is_playback_mono(e))
        ok &= snd_mixer_selem_set_playback_volume(e, SND_MIXER_SCHN_FRONT_RIGHT,
                                                  toRange(right, min, max, m_soundServer)) == 0;
    }
    if (snd_mixer_selem_has_playback_switch(e)) ok &= snd_mixer_selem_set_playback_switch_all(e, selectValue == 0) == 0;
  }
  return ok;
}

bool AlsaMixer::setControlValue(int destination, int connection, int control, int value) {
  if (!m_card) return false;
  // The control's type comes from a fresh destinations() list, built in the same order as the
  // lookups below.
  const QList<MixerDestination> all = destinations();
  if (destination < 0 || destination >= all.size()) return false;
  const MixerDestination& d = all[destination];
  const QList<MixerControl>& controls =
      connection < 0 ? d.controls
                     : (connection < d.connections.size() ? d.connections[connection].controls : QList<MixerControl>());
  if (control < 0 || control >= controls.size()) return false;
  const MixerControl& c = controls[control];
  if (c.type == MixerControlType::OnOff) {
    // The on/off switches follow the destination's own controls.
    const Card::Dest& dest = m_card->dest[destination];
    // Position among the switches: with Volume and Select as the destination's own controls and 3
    // switches, control 3 gives k = 3 - (5 - 3) = 1. On/off switches belong only to destinations,
    // so any connection is refused.
    const int k = control - (int(d.controls.size()) - int(dest.switches.size()));
    if (connection >= 0 || k < 0 || k >= int(dest.switches.size())) return false;
    snd_mixer_elem_t* e = dest.switches[size_t(k)];
    // A switch with a capture or common part is set on its capture side, else on playback; a
    // nonzero value switches it on.
    if (snd_mixer_selem_has_capture_switch(e) || snd_mixer_selem_has_common_switch(e))
      return snd_mixer_selem_set_capture_switch_all(e, value != 0) == 0;
    return snd_mixer_selem_set_playback_switch_all(e, value != 0) == 0;
  }
  const Card::Source* s = m_card->source(destination, connection);
  if (!s) return false;
  if (c.type == MixerControlType::Volume) {
    MixerVolume v;
    // Sets both channels to the value, keeping the select or mute state read just before so that
    // it does not change.
    getVolume(destination, connection, &v);
    return setVolume(destination, connection, value, value, v.selectValue);
  }
  // A mute control's value 1 mutes; a select control's value 1 selects.
  const bool on = c.type == MixerControlType::Select ? value != 0 : value == 0;
  if (s->capture) return snd_mixer_selem_set_capture_switch_all(s->elem, on) == 0;
  return snd_mixer_selem_set_playback_switch_all(s->elem, on) == 0;
}
