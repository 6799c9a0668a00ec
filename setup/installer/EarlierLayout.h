#pragma once
// What the product's earlier installation layout left on this computer, and the agent file's
// attributes: both are tidied on every run of the installer, and every failure is ignored
// (there may be nothing to tidy).
namespace setup {

// Deletes the five files and the folder SYSTEM32\VLTTARN under the system root, the registry
// key SOFTWARE\Veltra\Toolbay\VLTTARNTL and the old start-menu shortcut. Nothing without a
// readable system root.
void RemoveEarlierLayout();

// Makes "\Program Files\Veltra\vtarn\VTARNSVC.exe" on the system root's drive writable again.
void ResetAgentAttributes();

} // namespace setup
