#pragma once
// The application's channel for messages and questions.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

/// Significances of a message. A notification answers one of them, or -1; callers of the library count
/// -1, 0 and 1 as accepted and everything else as refused.
enum JbSignificance : int { jbInformation = 0, jbWarning = 1, jbError = 2 };

/// Receives the messages of the library and answers its questions. The base class is usable as it is: it
/// writes one line per message to standard error, answers the significance it was given and chooses the
/// default action. Applications derive from it to show, log or decide otherwise.
class JbNotification {
public:
    JbNotification() = default;
    virtual ~JbNotification();
    JbNotification(const JbNotification&) = delete;
    JbNotification& operator=(const JbNotification&) = delete;

    /// Shows one message; answers the significance that decides it (see JbSignificance).
    virtual int Message(int significance, int module, std::uint32_t id, const std::string& text, int flag = 0);
    /// Reports a fault that ends the current operation. Never returns: throws JbTerminate.
    [[noreturn]] virtual void Terminate(int significance, int module, std::uint32_t id, const std::string& text);
    /// Asks the user to choose one of `count` actions; answers the index chosen.
    virtual std::uint32_t ChooseAction(int significance, int module, std::uint32_t id, const std::string& text,
                                       std::uint32_t defaultAction, const char* const* labels, std::uint32_t count,
                                       bool cancelable, bool modal);
    /// Reports a failed internal assertion of `module` (nothing when `condition` holds); answers the significance.
    virtual int AssertNotify(bool condition, int module);

    /// Filters, by module and message id (id 0: every message of the module). A resumed message is not shown
    /// and is answered as an information; a hidden one is not shown and keeps its answer.
    void Set2Resume(int module, std::uint32_t id);
    void Set2Hidden(int module, std::uint32_t id);
    void Set2Show(int module, std::uint32_t id);
    void UnSetAll(int module, std::uint32_t id);

    /// Delivers a message through the filters; the message source uses this, not Message.
    int Notify(int significance, int module, std::uint32_t id, const std::string& text, int flag = 0);
    /// Asks through the filters: a resumed question takes its default action without being shown.
    std::uint32_t Ask(int significance, int module, std::uint32_t id, const std::string& text,
                      std::uint32_t defaultAction, const char* const* labels, std::uint32_t count, bool cancelable,
                      bool modal);

private:
    enum class Filter { resume, hidden };
    const Filter* FindFilter(int module, std::uint32_t id) const;

    std::map<std::pair<int, std::uint32_t>, Filter> filters_;
};

/// The application's progress display of a long run (the whole-project check). All levels count from 0.
class JbProgress {
public:
    virtual ~JbProgress();
    virtual void SetLabel(int level, const std::string& text) = 0;
    virtual bool IsCancelled() = 0;
    virtual void SetText(int level, const std::string& text) = 0;
    virtual void SetRange(int level, std::int32_t minimum, std::int32_t maximum, std::int32_t step) = 0;
    virtual void SetPos(int level, std::int32_t position) = 0;
    virtual void Step(int level) = 0;
    virtual void AcknowledgeCancel() = 0;
    /// The current position and maximum of a level, as last set.
    virtual std::int32_t GetPos(int level) const = 0;
    virtual std::int32_t GetMax(int level) const = 0;
};

/// Watches the entity database's long operations (loading and saving units). The base does nothing.
class JbMonitor {
public:
    virtual ~JbMonitor();
    /// A unit is about to be read or written.
    virtual void UnitStarted(const std::string& unitName, bool writing);
};
