// The sign-in page's form fields as the page last reported them. A script
// in a world of its own (invisible to the page's scripts) reports every
// field with an id when the document is ready, as the user types, and when
// a form is submitted; the reports arrive in order with the page's
// navigations, so a field read when a submission navigates holds what was
// sent.
//
// Thread safety: GUI thread only.
#ifndef TULK_APP_SHELL_WEB_FIELD_BRIDGE_H_
#define TULK_APP_SHELL_WEB_FIELD_BRIDGE_H_

#include <QMap>
#include <QObject>
#include <QString>

class QWebEnginePage;

namespace Tulk {

class WebFieldBridge : public QObject {
  Q_OBJECT

 public:
  explicit WebFieldBridge(QObject* parent = nullptr) : QObject(parent) {}

  // Installs the reporting script and the channel on the page.
  void install(QWebEnginePage* page);

  // The field's value as last reported; empty when never reported.
  QString value(QString const& id) const { return _values.value(id); }
  // Forgets the fields (a new document starts).
  void clear() { _values.clear(); }

 public slots:
  void fieldChanged(QString const& id, QString const& value) { _values[id] = value; }

 private:
  QMap<QString, QString> _values;
};

}  // namespace Tulk

#endif  // TULK_APP_SHELL_WEB_FIELD_BRIDGE_H_
