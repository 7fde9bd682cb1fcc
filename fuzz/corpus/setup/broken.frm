 Start date:  1996 08 09
 End date:    1996 11  3
 Height of aiming point (km): 1e39
