#pragma once
// Sets the hub's hooks for the path builder: the quiet builds of the FMGC cycle, the lateral-navigation
// reset and the export file of the data reset. The frame calls it once the hub and the cLNav exist.
class cFMGC_Data;
class cLNav;

void InstallPathBuilderHooks(cFMGC_Data* hub, cLNav* lnav);
