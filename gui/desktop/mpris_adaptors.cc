/*
 * Exposes an MprisService on D-Bus through two adaptors, one for the program as a whole and one
 * for the player. Neither keeps playback state: property reads, property writes and method calls
 * go straight to the service, and its seeked signal comes back out as Seeked.
 */
#include "gui/desktop/mpris_adaptors.h"

#include "gui/desktop/mpris_service.h"

namespace Tulk {

// The service is also the QObject parent: it deletes the adaptor, so _service stays valid for the
// adaptor's life, and QtDBus finds adaptors among an exported object's children.
MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), _service(service) {}

void MprisRootAdaptor::Raise() { _service->raise(); }
void MprisRootAdaptor::Quit() { _service->quit(); }

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), _service(service) {
  // Automatic relaying matches signals by identical signature, which seeked and Seeked do not
  // have, so the one signal is connected by hand.
  setAutoRelaySignals(false);
  connect(service, &MprisService::seeked, this, &MprisPlayerAdaptor::Seeked);
}

QString MprisPlayerAdaptor::playbackStatus() const { return _service->playbackStatus(); }
QVariantMap MprisPlayerAdaptor::metadata() const { return _service->metadata(); }
qlonglong MprisPlayerAdaptor::position() const { return _service->position(); }
bool MprisPlayerAdaptor::hasSong() const { return _service->hasSong(); }
double MprisPlayerAdaptor::volume() const { return _service->volume(); }
void MprisPlayerAdaptor::setVolume(double volume) { _service->setVolume(volume); }
bool MprisPlayerAdaptor::shuffle() const { return _service->shuffle(); }
void MprisPlayerAdaptor::setShuffle(bool on) { _service->setShuffle(on); }
QString MprisPlayerAdaptor::loopStatus() const { return _service->loopStatus(); }
void MprisPlayerAdaptor::setLoopStatus(QString const& status) { _service->setLoopStatus(status); }

void MprisPlayerAdaptor::Next() { _service->next(); }
void MprisPlayerAdaptor::Previous() { _service->previous(); }
void MprisPlayerAdaptor::Pause() { _service->pause(); }
void MprisPlayerAdaptor::PlayPause() { _service->playPause(); }
void MprisPlayerAdaptor::Stop() { _service->stop(); }
void MprisPlayerAdaptor::Play() { _service->play(); }
void MprisPlayerAdaptor::Seek(qlonglong offset) { _service->seekBy(offset); }
void MprisPlayerAdaptor::SetPosition(QDBusObjectPath const& trackId, qlonglong position) {
  _service->setPosition(trackId.path(), position);
}

}  // namespace Tulk
