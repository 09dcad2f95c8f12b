#pragma once

// Makes every window of the main program reachable by name through
// FormRegistry::instance. Called once at start.
void registraJanelas();
