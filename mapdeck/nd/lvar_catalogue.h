#pragma once
// The ND's 180 L:vars in registration order (one X(name) each): the enum and the name table come from it.
// clang-format off
#define MAPDECK_ND_LVARS(X) \
  X(QuendelTest) X(CPPTCASMaxVehicles) X(CPPTCASRadius) X(CPPTCASRequestedCurrentVehicle) \
  X(XMLTCASCurrentVehicle) X(XMLTCASListSize) X(XMLTCASLastListElementIsReached) X(CPPTCASRequestingNextSegment) \
  X(XMLTCASSegmentCollected) X(XMLTCASIndexLastTransmitted) X(XMLTCASListIndex1) X(XMLTCASPlaneLat1) \
  X(XMLTCASPlaneLon1) X(XMLTCASRadioHeight1) X(XMLTCASCurrDistNMiles1) X(XMLTCASIndicatedAltFeet1) \
  X(XMLTCASVertSpeedFPM1) X(XMLTCASListIndex2) X(XMLTCASPlaneLat2) X(XMLTCASPlaneLon2) \
  X(XMLTCASRadioHeight2) X(XMLTCASCurrDistNMiles2) X(XMLTCASIndicatedAltFeet2) X(XMLTCASVertSpeedFPM2) \
  X(XMLTCASListIndex3) X(XMLTCASPlaneLat3) X(XMLTCASPlaneLon3) X(XMLTCASRadioHeight3) \
  X(XMLTCASCurrDistNMiles3) X(XMLTCASIndicatedAltFeet3) X(XMLTCASVertSpeedFPM3) X(XMLTCASListIndex4) \
  X(XMLTCASPlaneLat4) X(XMLTCASPlaneLon4) X(XMLTCASRadioHeight4) X(XMLTCASCurrDistNMiles4) \
  X(XMLTCASIndicatedAltFeet4) X(XMLTCASVertSpeedFPM4) X(XMLTCASListIndex5) X(XMLTCASPlaneLat5) \
  X(XMLTCASPlaneLon5) X(XMLTCASRadioHeight5) X(XMLTCASCurrDistNMiles5) X(XMLTCASIndicatedAltFeet5) \
  X(XMLTCASVertSpeedFPM5) X(XMLTCASListIndex6) X(XMLTCASPlaneLat6) X(XMLTCASPlaneLon6) \
  X(XMLTCASRadioHeight6) X(XMLTCASCurrDistNMiles6) X(XMLTCASIndicatedAltFeet6) X(XMLTCASVertSpeedFPM6) \
  X(XMLTCASListIndex7) X(XMLTCASPlaneLat7) X(XMLTCASPlaneLon7) X(XMLTCASRadioHeight7) \
  X(XMLTCASCurrDistNMiles7) X(XMLTCASIndicatedAltFeet7) X(XMLTCASVertSpeedFPM7) X(XMLTCASListIndex8) \
  X(XMLTCASPlaneLat8) X(XMLTCASPlaneLon8) X(XMLTCASRadioHeight8) X(XMLTCASCurrDistNMiles8) \
  X(XMLTCASIndicatedAltFeet8) X(XMLTCASVertSpeedFPM8) X(XMLTCASListIndex9) X(XMLTCASPlaneLat9) \
  X(XMLTCASPlaneLon9) X(XMLTCASRadioHeight9) X(XMLTCASCurrDistNMiles9) X(XMLTCASIndicatedAltFeet9) \
  X(XMLTCASVertSpeedFPM9) X(XMLTCASListIndex10) X(XMLTCASPlaneLat10) X(XMLTCASPlaneLon10) \
  X(XMLTCASRadioHeight10) X(XMLTCASCurrDistNMiles10) X(XMLTCASIndicatedAltFeet10) X(XMLTCASVertSpeedFPM10) \
  X(VMC_TCAS_SystemTestOk) X(VMC_TCAS_ClimbClimb) X(VMC_TCAS_ClimbClimbNow) X(VMC_TCAS_DecentDescent) \
  X(VMC_TCAS_DecentDescentNow) X(VMC_TCAS_TRAFFICTRAFFIC) X(VMC_TCAS_ClearOfConflict) X(VMC_GPWS_TERRAINAHEADPULLUP) \
  X(Mod_Xponder_mode) X(TCAS_Mode) X(TS_PDS_Xponder_ABW_NOR_BLW) X(TS_MPL_ND_Range) \
  X(TS_MPL_Baro_STD) X(TS_MPL_ND_Bright) X(TS_MPL_PFD_Power) X(TS_MPL_NDTERR_Bright) \
  X(TS_MPL_ND_ARPT) X(TS_MPL_ND_NDB) X(TS_MPL_ND_VOR) X(TS_MPL_ND_WPT) \
  X(TS_MPL_ND_CSTR) X(TS_MPL_ND_Mode) X(TS_MPL_ND_Arrow1) X(TS_MPL_ND_Arrow2) \
  X(TS_MPL_ILS) X(MCDUFlightPlanWaypointIndex) X(MCDUFlightPlanNextToIndex) X(MCDUFlightPlanSecActive) \
  X(MCDUWPTMAPOnside) X(MCDUWPTALTOnside) X(MCDUFlightPlanRev) X(MCDUAppType) \
  X(MCDU_Trans_alt) X(MCDU_DepTrans_alt) X(MCDU_TransAlt_StartingAtWPTIndex) X(IRS_PFD_ND_Out) \
  X(DC_ESS_Avail) X(TS_MPL_ND_Power) X(FMA_Vertmode_act) X(FMA_Latmode_act) \
  X(FMA_Vertmode_arm) X(FMA_Latmode_arm) X(TS_MPL_CHRONO) X(TS_MPL_CHRONO_VALUE) \
  X(TS_MPL_CHRONO_OFFSET) X(TS_PRINTER_BT) X(TS_MPL_ND_TERR) X(TS_GPWS_MAIN_BUTTON_PULLUP_LIGHT) \
  X(TS_GPWS_MAIN_BUTTON_GPWS_LIGHT) X(TS_OVH_GPWS_TERR) X(TS_ND_Energy) X(TS_ND_Energy_Vis) \
  X(ND_LevelOffDist) X(ND_LevelOffData) X(ND_SpeedChgDist) X(ND_SpeedChgData) \
  X(TS_AP_HDG_Select) X(TS_AP_HDGmode_set) X(TS_AP_HDGmode_setDisp) X(Autopilot_TRK_set) \
  X(TS_AP_HDGTRK) X(MCDU_CrossTrackError) X(MCDU_PathOfst) X(ILSManuallySelected) \
  X(VOR1ManuallySelected) X(VOR2ManuallySelected) X(ADF1ManuallySelected) X(ADF2ManuallySelected) \
  X(MCDU_LifeBit) X(MCDU_LifeBitAck) X(TS_RD_VOR2Lat) X(TS_RD_VOR2Lon) \
  X(TS_RD_VOR2_0) X(TS_RD_VOR2_1) X(TS_RD_VOR2_2) X(TS_RD_VOR2_DIST) \
  X(TS_RD_VOR2_BRG) X(TS_RD_VOR2_INVL) X(TS_RD_VOR2_MAGVAR) X(TS_RD_VOR2_Type) \
  X(MCDU_ILS1) X(MCDU_VOR1) X(MCDU_VOR2) X(MCDU_ADF1) \
  X(MCDU_ADF2) X(MCDU_ILS1_CRS) X(MCDU_VOR1_CRS) X(MCDU_VOR2_CRS) \
  X(TS_WX_TILT) X(TS_WX_SYS) X(TS_WX_GAIN) X(TS_WX_MULTI_AUTO) \
  X(TS_WX_GCS) X(MCDU_FLT_PHS) X(TS_WX_MODE) X(TS_TypeIdent) \
  X(FLAPS_LVR) X(FMA_THRmode) X(TS_WX_Pirro_Left) X(TS_WX_Pirro_Right)
// clang-format on
