// Checks made after a sketch solves.
#include "SketchDrawSupport.h"

#include "sketch/SketchSolveSketch.h"

#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// A bounded curve whose ends came within 1e-6 is reported; full circles never are.
TEST(SketchZeroLength, ABoundedCurveWithEndsTogetherIsReported)
{
    struct Case {
        const char* name;
        std::function<void(SketchDrawing&)> draw;
        Fw::Status expected;
    };
    // The two short lengths lie either side of the 1e-6 limit. The first drawing also holds a line
    // of length 1, so one short curve among sound ones must be enough.
    const Case cases[] = {
        {"a line 1e-7 long", [](SketchDrawing& d) { d.line(0, 0, 1, 0), d.line(2, 2, 2 + 1e-7, 2); }, Fw::eGenericError},
        {"a line 2e-6 long", [](SketchDrawing& d) { d.line(2, 2, 2 + 2e-6, 2); }, Fw::eOk},
        {"a full circle", [](SketchDrawing& d) { d.circle(0, 0, 1); }, Fw::eOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int warn : {0, 1}) {
            SketchDrawing d;
            c.draw(d);
            // The output is one shared instance: text left by the first case with warn 1 would
            // make the second look reported.
            TsRnOutput::instance().clear();
            // The status must not depend on warn, which decides only whether the message is
            // printed.
            EXPECT_EQ(checkZeroLengthSegments(d.groupRef(), warn), c.expected);
            const bool told = TsRnOutput::instance().text().find("zero length segment") != std::string::npos;
            EXPECT_EQ(told, warn == 1 && c.expected != Fw::eOk);
        }
    }
}
