# Headers included by most of the project's files, parsed once per target
# into a precompiled header. Only widely used, stable headers belong here.
set(KV_PCH_CORE
  <algorithm> <cmath> <functional> <memory> <optional> <vector>
  <QByteArray> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject>
  <QList> <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QUrl>
  <QCoroTask>)
set(KV_PCH_UI
  <QAbstractButton> <QApplication> <QColor> <QEvent> <QFontMetricsF> <QHBoxLayout>
  <QImage> <QLabel> <QLineEdit> <QMenu> <QPainter> <QPainterPath> <QPushButton>
  <QVBoxLayout> <QVariantAnimation> <QWidget>)
set(KV_PCH_TEST <QSignalSpy> <QTemporaryDir> <QTest>)
