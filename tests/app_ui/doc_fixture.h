#pragma once
// A main frame with one split frame and its document, for the document's widget tests. File
// dialogs are answered by the test: the chooser returns chosenPath (empty = Cancel), or the
// proposed name when acceptProposed is set; every request is kept.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/splash.h"
#include "app/ui/split_frame.h"
#include "display/ui/analysis_pane.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

class DocTest : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        CQuavelonDoc::SetFileDialogChooser([this](const DocFileDialogRequest& request) {
            m_requests.push_back(request);
            if (m_acceptProposed)
                return request.initialName;
            return m_chosenPath;
        });
    }
    void TearDown() override
    {
        CQuavelonDoc::SetFileDialogChooser({});
        DocFrameTest::TearDown();
    }

    QString Path(const QString& name) const { return QDir(m_dir).filePath(name); }
    // A mono or stereo 16-bit WAVE file of a sine, written by the test kit.
    QString MakeWave(const QString& name, double seconds, int rate, int channels = 1)
    {
        std::vector<int16_t> samples = testkit::Sine(220.0, seconds, rate);
        if (channels == 2)
            samples = testkit::Interleave(samples, testkit::Sine(330.0, seconds, rate));
        const QString path = Path(name);
        EXPECT_TRUE(testkit::WriteWave16(path.toStdString(), samples, rate, channels));
        return path;
    }
    bool Logged(const QString& part) const
    {
        for (const QString& m : qv::MessageLog::Messages())
            if (m.contains(part))
                return true;
        return false;
    }

    QString m_chosenPath;
    bool m_acceptProposed = false;
    std::vector<DocFileDialogRequest> m_requests;
};
