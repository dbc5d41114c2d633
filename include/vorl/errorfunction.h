#pragma once
// The sink through which the findings of the formula library become the library's reports.

#include "nimbex/formula.h"

#include <string>

class KvManager;

/// Reports each error and warning that the formula library finds to the manager's notification object, and
/// counts the errors. Each report opens with the context (usually the representation name of the entity) and the
/// name of the attribute or formula read. A silent sink reports nothing and only counts.
class KvIErrorFunction : public NbErrorFunction {
public:
    KvIErrorFunction() = default;
    /// The count starts at 0.
    KvIErrorFunction(KvManager* manager, std::string context, std::string attribute, bool silent);
    KvIErrorFunction(const KvIErrorFunction&) = default;
    KvIErrorFunction& operator=(const KvIErrorFunction&) = default;
    ~KvIErrorFunction() override;

    /// Reports the finding as message `code` of the library, a warning or an error, and answers whether the
    /// formula library may go on. A refused report counts as an error, and stops the reading; an answer the
    /// library does not know, or a manager without notification object, leaves the decision to the kind of
    /// finding: a warning goes on, an error stops and counts.
    bool Error(bool isWarning, int code, std::string text, int line, int pos) override;
    /// Replaces the manager, the context and the attribute; the count and the silent switch stay.
    virtual void SetManager(KvManager* manager, std::string context, std::string attribute);
    /// The number of errors counted so far.
    virtual int GetErrorCount() const;
    /// Sets the count; answers the count it replaces.
    virtual int SetErrorCount(int count);

private:
    std::string ReportText(const std::string& text, int line, int pos) const;
    /// Where nobody decides: a warning goes on, an error stops and counts.
    bool KindDecides(bool isWarning);

    KvManager* manager_ = nullptr;
    std::string context_;
    std::string attribute_;
    int errorCount_ = 0;
    bool silent_ = false;
};
