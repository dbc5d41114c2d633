#pragma once
// What the tests of the formula library share: a sink that records its findings, and formulas made in one call.

#include "nimbex/formula.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace nbtest {

constexpr double most = std::numeric_limits<double>::max();

struct Finding {
    bool warning = false;
    int id = 0;
    int line = 0;
    int pos = 0;
    std::string text;

    bool operator==(const Finding& o) const {
        return warning == o.warning && id == o.id && line == o.line && pos == o.pos;
    }
    friend std::ostream& operator<<(std::ostream& out, const Finding& f) {
        return out << (f.warning ? "warning " : "error ") << f.id << " at " << f.line << ":" << f.pos << " \"" << f.text
                   << "\"";
    }
};

/// An error (not a warning) at line and pos.
inline Finding At(int id, int line, int pos) { return {false, id, line, pos, {}}; }

/// Records what it is told; it lives on in `findings` after the formula object has deleted it.
struct Recorder : NbErrorFunction {
    explicit Recorder(std::shared_ptr<std::vector<Finding>> out, bool goOn = true)
        : findings(std::move(out)), answer(goOn) {}
    bool Error(bool isWarning, int id, std::string text, int line, int pos) override {
        findings->push_back({isWarning, id, line, pos, std::move(text)});
        return answer;
    }
    std::shared_ptr<std::vector<Finding>> findings;
    bool answer;
};

/// A formula object with a recording sink.
struct Subject {
    NbFormula formula;
    std::shared_ptr<std::vector<Finding>> findings = std::make_shared<std::vector<Finding>>();

    explicit Subject(bool goOn = true) { formula.SetErrorFunction(new Recorder(findings, goOn)); }
    bool Read(const std::string& text, double lower = -most, double upper = most) {
        findings->clear();
        return formula.SetFormula(text, lower, upper);
    }
};

/// A formula read from text without a sink; the test fails when it does not read.
inline NbFormula Make(const std::string& text, double lower = -most, double upper = most) {
    NbFormula f;
    if (!f.SetFormula(text, lower, upper))
        ADD_FAILURE() << "does not read: " << text;
    return f;
}

} // namespace nbtest
