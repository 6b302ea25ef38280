/*
 * Collects warnings about device values the configuration file cannot carry. ResetLossReport
 * clears the count and the first text at the start of a command. ReportLoss formats each warning,
 * keeps the first one and counts them all, then passes the text to the installed hook or prints it
 * to standard error.
 */
#include "command/loss_report.h"

#include <cstdio>

#include "command/command_state.h"

namespace tw::command {

void ResetLossReport(CommandState& ctx) {
    LossReportState& loss_report = ctx.loss_report;
    loss_report.count = 0;
    loss_report.first[0] = '\0';
}

void SetLossHook(CommandState& ctx, LossHook hook) { ctx.loss_report.hook = hook; }

void ReportLoss(CommandState& ctx, const char* section, const char* key, const char* value, const char* read_back) {
    LossReportState& loss_report = ctx.loss_report;
    char text[kLossTextSize];
    if (read_back != nullptr) {
        snprintf(text, sizeof text, "Warning: %s, %s: %s is not kept by the file (it reads back as %s)", section, key,
                 value, read_back);
    } else {
        snprintf(text, sizeof text, "Warning: %s, %s: %s is not kept by the file", section, key, value);
    }
    // Only the first warning's text is kept; later warnings only raise the count.
    if (loss_report.count == 0) snprintf(loss_report.first, sizeof loss_report.first, "%s", text);
    ++loss_report.count;
    if (loss_report.hook != nullptr) {
        loss_report.hook(text);
    } else {
        fprintf(stderr, "%s\n", text);
    }
}

}  // namespace tw::command
