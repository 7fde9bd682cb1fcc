 Start date:  1996 10 29
 End date:    1996 11  3
 Height of aiming point (km): 100
 Latitude  of aiming point:   52 12 47 
 Longitude of aiming point:    3 34  7 
 Latitude  of station 1:      53 11 53 
 Longitude of station 1:       2 44 18 
 Latitude  of station 2:      51 18 33 
 Longitude of station 2:       2 24 38 
