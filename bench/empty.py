# Start-up only: subtracted from the instruction counts of the others.
