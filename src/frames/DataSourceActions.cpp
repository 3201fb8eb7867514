// The add, configure and remove actions of TDataSourceFrame.
