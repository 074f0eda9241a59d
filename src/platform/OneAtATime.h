#pragma once
// Work that lets the window's pending events run before it is done (a dialog loading its lists, a
// window placed before it is shown) meets its own second start among them: the second click of a
// double click, a key pressed twice, another button of the same kind. The first start holds the
// flag for as long as it works; a start that finds it held does nothing.
namespace kv {

class OneAtATime
{
public:
    explicit OneAtATime(bool &atWork) : m_atWork(atWork), m_first(!atWork) { m_atWork = true; }
    ~OneAtATime()
    {
        if (m_first)
            m_atWork = false;
    }
    OneAtATime(const OneAtATime &) = delete;
    OneAtATime &operator=(const OneAtATime &) = delete;

    // True for a start made while the first one is still at work.
    bool refused() const { return !m_first; }

private:
    bool &m_atWork;
    const bool m_first;
};

} // namespace kv
