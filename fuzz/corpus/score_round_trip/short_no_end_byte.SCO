 250 
ANN
