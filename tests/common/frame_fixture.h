#pragma once
// For the interface tests (*_ui folders): a main frame with one split frame and its document, in a
// fresh temporary folder. Teardown closes the frames without asking to save.
#include <QAction>
#include <QApplication>
#include <QRect>
#include <QString>
#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "app/ui/file_dialog_title.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/splash.h"
#include "app/ui/split_frame.h"
#include "display/ui/analysis_pane.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"
#include "tests/common/signal_kit.h"

class DocFrameTest : public ::testing::Test {
public:
    // Opens the main frame on a desktop of `desktop` and its first split frame; a fatal failure when
    // the split frame does not open.
    void OpenFrame(const QRect& desktop)
    {
        CSplashWnd::EnableSplash(false);
        qv::MessageLog::Clear();
        m_dir = QString::fromStdString(testkit::TempDir());
        m_frame = std::make_unique<CMainFrame>(desktop);
        m_split = m_frame->OpenSplitFrame();
        ASSERT_NE(m_split, nullptr);
    }
    // Shows the main frame at the given size with the split frame maximised, as the program does, so
    // that the panes have their real width (hidden widgets keep Qt's default 100 x 30).
    void ShowFrame(const QSize& size)
    {
        View().SetResizeDelay(0);
        m_frame->resize(size);
        m_frame->show();
        m_split->showMaximized();
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
    }
    // Writes `samples` as a 16-bit mono WAVE file named `name` in the test's folder and opens it into
    // the split frame's document (a fatal failure when either fails); returns its path.
    QString OpenGeneratedWave(const QString& name, const std::vector<int16_t>& samples, int rate)
    {
        QString path = m_dir + u'/' + name;
        [&] {
            ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), samples, rate));
            QString opened = path;
            ASSERT_TRUE(Doc().OpenSoundByPath(opened));
        }();
        return path;
    }
    // Every file dialog answered with m_chosen (empty: cancelled); each request is kept in m_requests.
    void AnswerFileDialogsWithChosen()
    {
        CQuavelonDoc::SetFileDialogChooser([this](const DocFileDialogRequest& request) {
            m_requests.push_back(request);
            return m_chosen;
        });
    }
    // File dialogs answered from m_answers, front first; each request is kept in m_requests and each
    // dialog's caption in m_titles. An empty queue answers as a cancelled dialog. Teardown puts the
    // real dialogs back.
    void AnswerFileDialogsFromQueue()
    {
        CQuavelonDoc::SetFileDialogChooser([this](const DocFileDialogRequest& request) {
            m_requests.push_back(request);
            m_titles.push_back(FileDialogTitle());
            if (m_answers.empty())
                return QString();
            const QString answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        CQuavelonDoc::SetFileDialogChooser({});
        // Nothing to save at teardown: the frames close without asking for names.
        if (m_frame)
            for (CSplitFrame* split : m_frame->SplitFrames())
                if (split->GetDocument())
                    split->GetDocument()->SetModifiedFlag(FALSE);
        m_frame.reset();
        QApplication::processEvents();
        qv::MessageLog::Clear();
    }

    CQuavelonDoc& Doc() { return *m_split->GetDocument(); }
    CQuavelonView& View() { return *m_split->GetAnalysisView(); }
    CWaveView& Layers() { return *m_split->GetLayerView(); }
    // The frame's command `id` as its menu entry or toolbar button runs it.
    void TriggerAction(int id)
    {
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
    }

    QString m_dir;
    QString m_chosen;
    std::deque<QString> m_answers;
    std::vector<DocFileDialogRequest> m_requests;
    QStringList m_titles;
    std::unique_ptr<CMainFrame> m_frame;
    CSplitFrame* m_split = nullptr;
};
