#pragma once
// Sets the hub's hooks for the path builder: the quiet builds of the FMGC cycle, the lateral-navigation
// reset, the export file of the data reset, and the selected-heading sequencing of the builds. The frame
// calls it once the hub and the cLNav exist.
class cFMGC_Data;
class cLNav;

void InstallPathBuilderHooks(cFMGC_Data* hub, cLNav* lnav);
