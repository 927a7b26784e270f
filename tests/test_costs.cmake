# The long tests with their COST, about their seconds on two cores in the slowest build that runs them. ctest -j
# starts the costliest first: started in list order, docs.pictures and the sanitizer builds' long module tests
# came last and ended the run alone on one core. The other tests keep COST 0 and their list order; a build
# folder that has run before uses its own measured times for those. ctest reads this file after every test is
# known (cmake/test_costs); names a build leaves out are passed over.
set(_test_costs
  e2e.fly_gate_to_gate 400
  e2e.mcdu_phases 180
  docs.pictures 100
  e2e.demo 100
  e2e.nd_weather_radar 95
  e2e.plans_dump_pilot_values 85
  e2e.mcdu_flight 80
  e2e.pred_flight 75
  e2e.preflight 70
  ExtremeValues.EveryInputOfTheFourModules 67
  e2e.nd_terrain_ahead 60
  NdFieldsModule.ChronometerOnTheSimulatorClock 55
  e2e.nd_fields 53
  e2e.nd_modes 50
  e2e.fly_hold 50
  e2e.mcdu_pages 40
  e2e.pred_goaround 35
  # Real time: two processes linked over loopback, mostly idle; started early, it overlaps the rest.
  e2e.crewlink_pair 30
  e2e.fly_goaround 28
  e2e.fly_nav 25
  e2e.fly_fixture 25
  e2e.nd_power 23
  e2e.fly_loc 20
  e2e.fly_nav_rate20 18
  e2e.fly_dir 17
  bench.guidance_flight 16
  e2e.plans_dir_offset 16
  e2e.fly_hdg 15
  e2e.plans_offset_arrival 15
  HostilePeer.MemoryAfterConnectCloseCyclesReturnsToWhereItStarted 14
  e2e.fly_takeoff 13
  NdProjection.UprightFiniteAndAsProjFromPoleToPole 12
  bench.seven_hour_flight 12
  e2e.fpln_revisions 11
  WxModule.RangeAndModeChangesClearTheOldRadarPicture 10
  NdFieldsModule.ResolutionAdvisoryClimbsOnceAndClearsOfConflict 10
  e2e.plans_return_answer 10)
list(LENGTH _test_costs _count)
math(EXPR _last "${_count} - 1")
foreach(_i RANGE 0 ${_last} 2)
  math(EXPR _j "${_i} + 1")
  list(GET _test_costs ${_i} _name)
  list(GET _test_costs ${_j} _cost)
  set_tests_properties(${_name} PROPERTIES COST ${_cost})
endforeach()
