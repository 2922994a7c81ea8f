#pragma once

#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;

namespace kv {

class FeatureFlags;

// The development build's settings section: the beta and internal switches
// and every row of the feature list with whether it is on.
class FeatureFlagsSection : public QWidget {
    Q_OBJECT
public:
    explicit FeatureFlagsSection(QWidget *parent = nullptr);
    explicit FeatureFlagsSection(FeatureFlags &flags, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void applyColours();

    FeatureFlags &m_flags;
    QCheckBox *m_beta = nullptr;
    QCheckBox *m_internal = nullptr;
    std::vector<QWidget *> m_dots;
    std::vector<QLabel *> m_secondaryLabels;
};

} // namespace kv
