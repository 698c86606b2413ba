#pragma once
// The aligned-text window: a floating tool window over the main frame whose edit (control 1472) holds
// the written text to be aligned with the recording. The Align page owns it.
#include <QRect>
#include <QString>
#include <QWidget>

class QTextEdit;

class CAlignDialog : public QWidget {
    Q_OBJECT
public:
    explicit CAlignDialog(QWidget* parent = nullptr);
    ~CAlignDialog() override;

    QTextEdit* Edit() const { return m_edit; }
    QString Text() const;
    void SetText(const QString& text);
    bool IsEmpty() const;
    // Caret position and the first visible line (kept around the writes of the alignment save).
    int Caret() const;
    void SetCaret(int position);
    int ScrollPosition() const;
    void SetScrollPosition(int value);

    // The window's own rectangle and the main frame's, recorded together on every move and resize;
    // FollowFrame moves the window by the distance the main frame moved since then.
    QRect m_rcWindow;
    QRect m_rcFrame;
    void FollowFrame(const QRect& frame);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RecordRectangles();
    QTextEdit* m_edit = nullptr;
};
