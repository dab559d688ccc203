// placeholder until the globals land
