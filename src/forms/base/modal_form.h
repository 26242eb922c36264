#pragma once
// A window made for one modal run: made with its create step, run through the modal seam, read
// by its caller and freed (FreeForm) when the scope ends, unless it is already gone.
#include "forms/base/form_ml.h"

#include <QPointer>

namespace nv::forms {

template <class T>
class ModalForm
{
public:
    template <class... Args>
    explicit ModalForm(Args &&...args) : m_form(MakeForm<T>(std::forward<Args>(args)...))
    {
    }
    ~ModalForm()
    {
        if (m_form)
            FreeForm(m_form);
    }
    ModalForm(const ModalForm &) = delete;
    ModalForm &operator=(const ModalForm &) = delete;

    T *get() const { return m_form; }
    T *operator->() const { return m_form; }
    // The modal result; mrNone when the window went away meanwhile.
    int run() { return m_form ? ShowModal(m_form) : mrNone; }

private:
    QPointer<T> m_form;
};

} // namespace nv::forms
