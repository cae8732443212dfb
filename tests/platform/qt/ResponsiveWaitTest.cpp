// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/ResponsiveWait.h"
#include "platform/RunTimeError.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A window that notes what reached it, and whether a wait was under way then.
class Window : public QWidget
{
  public:
    Window()
    {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        layout->addWidget(edit);
        button = new QPushButton(QStringLiteral("Start"), this);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this] { note(QStringLiteral("click")); });
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == edit && event->type() == QEvent::KeyPress)
            note(QStringLiteral("key"));
        return QWidget::eventFilter(watched, event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        note(QStringLiteral("close"));
        event->accept();
    }
    void note(const QString& what)
    {
        seen.append(what);
        if (ResponsiveWait::instance().waiting())
            seenWhileWaiting.append(what);
    }

    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;
    QStringList seen;
    QStringList seenWhileWaiting;
};

// Waits on the work's own thread until the program's thread has done something, for at most
// a minute: the work stands for an engine call that lasts until then.
void waitFor(const std::atomic<bool>& done)
{
    for (int i = 0; i < 6000 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(ResponsiveWait, GivesBackTheResultOrWhatTheWorkThrewFromAThreadOfItsOwn)
{
    ResponsiveWait& wait = ResponsiveWait::instance();
    const std::thread::id here = std::this_thread::get_id();
    std::thread::id there;
    EXPECT_EQ(wait.call([&] {
        there = std::this_thread::get_id();
        return 42;
    }),
              42);
    EXPECT_NE(there, here);
    try {
        wait.run([] { throw RunTimeError::fileNotFound(); });
        ADD_FAILURE() << "nothing thrown";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), 53);
    }
    EXPECT_FALSE(wait.waiting());
}

// A button that assistive technology presses clicks through a timer of its own.
TEST(ResponsiveWait, TheWindowAnswersMeanwhileAndTakesInputAndClosesOnlyAfterwardsInOrder)
{
    Window window;
    window.show();
    ResponsiveWait& wait = ResponsiveWait::instance();
    std::atomic<bool> asked = false;
    int ticksWhileWaiting = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!wait.waiting() || asked)
            return;
        ++ticksWhileWaiting;
        window.button->animateClick();
        QCoreApplication::postEvent(window.edit,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier));
        window.close();
        asked = true;
    });
    probe.start(0);
    // Longer than the press's timer takes to come round.
    wait.run([&] {
        waitFor(asked);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    probe.stop();

    EXPECT_EQ(ticksWhileWaiting, 1);
    EXPECT_TRUE(window.seen.isEmpty());
    EXPECT_TRUE(window.isVisible());
    // The program's next look at its events takes them, key first; the press clicks once its
    // timer comes round again.
    for (int i = 0; i < 500 && window.seen.size() < 3; ++i)
        QTest::qWait(10);
    EXPECT_EQ(window.seen,
              (QStringList{QStringLiteral("key"), QStringLiteral("close"), QStringLiteral("click")}));
    EXPECT_TRUE(window.seenWhileWaiting.isEmpty());
    EXPECT_FALSE(window.isVisible());
}

TEST(ResponsiveWait, WorkAskingOnTheProgramThreadGetsItsInputAtOnce)
{
    Window window;
    window.show();
    ResponsiveWait& wait = ResponsiveWait::instance();
    QThread* asker = nullptr;
    QStringList seenByThen;
    wait.run([&] {
        wait.onProgramThread([&] {
            asker = QThread::currentThread();
            QCoreApplication::postEvent(window.edit,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier));
            QCoreApplication::processEvents();
            seenByThen = window.seen;
        });
    });
    EXPECT_EQ(asker, QCoreApplication::instance()->thread());
    EXPECT_EQ(seenByThen, QStringList{QStringLiteral("key")});
}

} // namespace
