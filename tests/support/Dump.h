#pragma once

#include <Wattbay.h>

#include <string>

namespace test {

/// Everything that a link carries of the trees, a line for each attribute, so that equal trees have
/// equal dumps. Entities are numbered as they appear, which shows what each reference shares.
/// Either directory may be null.
std::string dump(Zor::Ptr<Inventory::PowerSupply::SlotDir> const& slots,
                 Zor::Ptr<Inventory::PowerSupply::FixedDir> const& fixed = nullptr);

/// The first lines at which two dumps differ; empty if they do not.
std::string difference(std::string const& expected, std::string const& actual);

} // namespace test
