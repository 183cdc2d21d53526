/*
 * Animates a window's opacity and keeps a flag for whether it is meant to be seen, which changes
 * when a fade starts, not when it ends. The timer that hides the window runs apart from the
 * animation and goes by that flag.
 */
#include "gui/prefs/window_fader.h"

#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

namespace Tulk {

WindowFader::WindowFader(QWidget* window)
    : QObject(window), _window(window), _animation(new QPropertyAnimation(window, "windowOpacity", this)),
      _visible(false) {
  _animation->setDuration(kFadeMilliseconds);
}

void WindowFader::setVisibleFlag(bool visible) {
  if (visible == _visible) return;
  _visible = visible;
  emit visibleChanged(visible);
}

void WindowFader::fadeIn() {
  if (!_window) return;
  // A fadeIn() during a fade-out finds the flag false and starts again from 0.
  if (!_visible || _window->windowOpacity() < 1.0 || !_window->isVisible()) {
    _animation->stop();
    _window->setWindowOpacity(0.0);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->start();
  }
  setVisibleFlag(true);
  _window->show();
  _window->raise();
  _window->activateWindow();
}

void WindowFader::fadeOut() {
  if (!_window) return;
  setVisibleFlag(false);
  _animation->stop();
  // Starts from the present opacity, so a fade-in cut short at 0.4 goes down from 0.4 without a
  // jump.
  _animation->setStartValue(_window->windowOpacity());
  _animation->setEndValue(0.0);
  _animation->start();
  QPointer<WindowFader> const self(this);
  QTimer::singleShot(kFadeMilliseconds, this, [self] {
    if (self && !self->_visible && self->_window) self->_window->hide();
  });
}

void WindowFader::closedAtOnce() {
  _animation->stop();
  setVisibleFlag(false);
}

}  // namespace Tulk
