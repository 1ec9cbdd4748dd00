// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ProofingSettings.h"

#include "core/ErrorReport.h"
#include "core/Settings.h"

namespace orv::run {

bool IgnoreUppercaseSetting()
{
    try {
        return core::ToBoolean(core::GetSetting(QStringLiteral("IgnoreUppercase"), QStringLiteral("True")));
    } catch (const core::Failure &) {
        return true;
    }
}

} // namespace orv::run
