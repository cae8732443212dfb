// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <com/sun/star/task/XInteractionHandler.hpp>
#include <cppuhelper/implbase1.hxx>

#include <QString>
#include <mutex>

// The interaction handler given to every load: the office asks it instead of a user. It notes
// what was asked (a password, a broken package, an unknown format, an I/O failure) and always
// aborts, so a load never waits for an answer that nobody will give.
class LoadInteraction : public cppu::WeakImplHelper1<css::task::XInteractionHandler>
{
  public:
    enum class Request
    {
        None,
        Password,
        BrokenPackage,
        UnknownFormat,
        InputOutput,
        Other
    };

    void SAL_CALL handle(const css::uno::Reference<css::task::XInteractionRequest>& request) override;

    Request request() const;
    QString detail() const;

  private:
    mutable std::mutex m_mutex;
    Request m_request = Request::None;
    QString m_detail;
};
