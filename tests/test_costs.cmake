# The long tests with their COST, about their CPU-seconds in the slowest build that runs them. ctest -j starts
# the costliest first: in list order the plain build ended on docs.pictures, alone on one core for a minute.
# The other tests keep COST 0 and their list order; a build folder that has run before uses its own measured
# times for those. ctest reads this file after every test is known (cmake/test_costs); names a build leaves
# out are passed over.
set(_test_costs
  e2e.fly_gate_to_gate 380
  e2e.pred_flight 115
  e2e.mcdu_phases 100
  e2e.preflight 95
  e2e.pred_goaround 85
  docs.pictures 80
  ExtremeValues.EveryInputOfTheFourModules 70
  e2e.demo 65
  e2e.nd_weather_radar 50
  WxModule.RangeAndModeChangesClearTheOldRadarPicture 47
  NdFieldsModule.ResolutionAdvisoryClimbsOnceAndClearsOfConflict 43
  e2e.nd_fields 30
  e2e.nd_modes 28
  e2e.plans_dump_pilot_values 26
  e2e.nd_route 25
  e2e.nd_terrain_ahead 23
  e2e.fly_hold 22
  e2e.fly_etar1n_r10 20
  e2e.fly_hold_exit 20
  e2e.mcdu_pages 22
  e2e.mcdu_flight 21
  # Real time: two processes linked over loopback, mostly idle.
  e2e.crewlink_pair 28
  WxModule.DischargePatternAppearsAndEnds 16
  e2e.fly_goaround 13
  e2e.fly_goaround_nub 11
  e2e.fly_fixture 12
  e2e.nd_power 12
  NdFieldsModule.ChronometerOnTheSimulatorClock 12
  DocumentsPath.ABackslashInTheFolderNameIsNoSeparator 12
  e2e.fly_nav 11
  e2e.fly_offset 11
  e2e.fly_offset_cleared 11
  NavLineIndex.IndexedAnswersEqualScans 11
  e2e.fly_loc 10
  HostilePeer.MemoryAfterConnectCloseCyclesReturnsToWhereItStarted 10
  PipeKeysCycleTest.PagesFromThePipeWhileTheCycleLoadsAndResets 10
  # Whole test programs, as scripts/test runs them (TESTS_PER_PROGRAM).
  mapdeck_nd_tests 130
  fmgs_matrix_tests 120
  host_modules_tests 65
  crewlink_tests 40
  fmgs_frame_tests 17
  mapdeck_wxmodule_tests 16
  fmgs_autopilot_tests 12
  fmgs_navdata_tests 12)
list(LENGTH _test_costs _count)
math(EXPR _last "${_count} - 1")
foreach(_i RANGE 0 ${_last} 2)
  math(EXPR _j "${_i} + 1")
  list(GET _test_costs ${_i} _name)
  list(GET _test_costs ${_j} _cost)
  set_tests_properties(${_name} PROPERTIES COST ${_cost})
endforeach()
