#pragma once
// The splash picture shown over the main frame at start-up for four seconds or until the first key
// or mouse-button press, which it swallows.
#include <QPixmap>
#include <QWidget>

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    static void EnableSplash(bool enable);
    static bool IsSplashEnabled();
    // Shows the splash over the parent unless disabled or already shown.
    static void ShowSplashScreen(QWidget* parent);
    // The one splash window (null when none).
    static CSplashWnd* Instance();
    static void HideSplashScreen();

    // The application-wide filter: true when the event closed the splash and is to be discarded.
    static bool PreTranslateAppMessage(QEvent* event);

    static constexpr int kSplashWidth = 520;
    static constexpr int kSplashHeight = 319;
    static constexpr int kSplashMs = 4000;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    explicit CSplashWnd(QWidget* parent);
    ~CSplashWnd() override;
    QPixmap m_bitmap;
    int m_nTimer = 0;
};
