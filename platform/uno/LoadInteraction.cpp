// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/LoadInteraction.h"

#include "platform/uno/UnoSupport.h"

#include <com/sun/star/document/AmbigousFilterRequest.hpp>
#include <com/sun/star/document/BrokenPackageRequest.hpp>
#include <com/sun/star/document/FilterOptionsRequest.hpp>
#include <com/sun/star/document/NoSuchFilterRequest.hpp>
#include <com/sun/star/task/ErrorCodeRequest.hpp>
#include <com/sun/star/task/PasswordRequest.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionApprove.hpp>
#include <com/sun/star/task/XInteractionRequest.hpp>
#include <com/sun/star/ucb/InteractiveIOException.hpp>

using namespace css;

void LoadInteraction::handle(const uno::Reference<task::XInteractionRequest>& request)
{
    if (!request.is())
        return;
    // The checks run in order and the first type that matches decides the kind; a password request
    // is tested first.
    const uno::Any what = request->getRequest();
    Request kind = Request::Other;
    QString detail;
    task::PasswordRequest password;
    document::BrokenPackageRequest broken;
    ucb::InteractiveIOException io;
    task::ErrorCodeRequest code;
    if (what >>= password) {
        kind = Request::Password;
    } else if (what >>= broken) {
        kind = Request::BrokenPackage;
    } else if (what.isExtractableTo(cppu::UnoType<document::NoSuchFilterRequest>::get()) ||
               what.isExtractableTo(cppu::UnoType<document::AmbigousFilterRequest>::get()) ||
               what.isExtractableTo(cppu::UnoType<document::FilterOptionsRequest>::get())) {
        kind = Request::UnknownFormat;
    } else if (what >>= io) {
        kind = Request::InputOutput;
        detail = UnoSupport::toQ(io.Message);
    } else if (what >>= code) {
        // An error code keeps the kind Other and gives its code in hexadecimal as the detail: 4660
        // becomes "1234".
        detail = QString::number(code.ErrCode, 16);
    }
    // Any request without a detail of its own, such as a broken package, is described by its type
    // name.
    detail = detail.isEmpty() ? UnoSupport::toQ(what.getValueTypeName()) : detail;
    {
        // The office may call handle on a thread of its own while request() and detail() are read
        // elsewhere.
        std::lock_guard lock(m_mutex);
        // The first question says most; later ones follow from our refusal.
        if (m_request == Request::None) {
            m_request = kind;
            m_detail = detail;
        }
    }

    const auto continuations = request->getContinuations();
    // Abort is chosen whenever it is offered, even next to approve.
    for (const auto& c : continuations) {
        if (uno::Reference<task::XInteractionAbort> abort(c, uno::UNO_QUERY); abort.is()) {
            abort->select();
            return;
        }
    }
    // A plain notice offers nothing but "OK".
    for (const auto& c : continuations) {
        // Approve is chosen only when no abort was offered; with neither, nothing is selected and
        // the request is left unanswered.
        if (uno::Reference<task::XInteractionApprove> approve(c, uno::UNO_QUERY); approve.is()) {
            approve->select();
            return;
        }
    }
}

LoadInteraction::Request LoadInteraction::request() const
{
    std::lock_guard lock(m_mutex);
    return m_request;
}

QString LoadInteraction::detail() const
{
    std::lock_guard lock(m_mutex);
    return m_detail;
}
